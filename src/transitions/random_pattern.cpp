// Random pattern effects (96..100): the picture is cut into bands or grid
// cells, the pieces are shuffled once, and every frame uncovers the next
// piece (or the next few) of the shuffled deck.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/region.h"
#include "transitions/effect.h"
#include "transitions/movers.h"
#include "transitions/regions.h"

namespace gs::transitions {

namespace {

enum class Piece { Row, Column, Cell, CellEllipse };

// How the number of divisions D is found from S and the picture.
enum class Divisions {
  StepsOrHeight,
  StepsOrWidth,
  StepsOrQuarterHeight,
  StepsOrEighthHeight,
  Ten
};

struct PatternVariant {
  Piece piece;
  Divisions divisions;
  bool quarter_per_frame;  // D div 4 pieces per frame (at least 1), else 1
  bool extra_sleep;        // sleeps another S div 4 ms per frame
};

constexpr std::array<PatternVariant, 5> kVariants = {{
    {Piece::Row, Divisions::StepsOrHeight, false, false},               // 96
    {Piece::Column, Divisions::StepsOrWidth, false, false},             // 97
    {Piece::Cell, Divisions::StepsOrQuarterHeight, true, false},        // 98
    {Piece::CellEllipse, Divisions::StepsOrEighthHeight, true, false},  // 99
    {Piece::CellEllipse, Divisions::Ten, false, true},                  // 100
}};

int DivisionCount(Divisions d, int w, int h, int s) {
  switch (d) {
    case Divisions::StepsOrHeight: return std::min(s, h);
    case Divisions::StepsOrWidth: return std::min(s, w);
    case Divisions::StepsOrQuarterHeight: return std::min(s, h / 4);
    case Divisions::StepsOrEighthHeight: return std::min(s, h / 8);
    case Divisions::Ten: break;
  }
  return 10;
}

// Grid line k of n over `size` pixels.
int GridLine(int k, int size, int n) { return static_cast<int>(std::int64_t{k} * size / n); }

struct Cell {
  int c, r;
};

template <typename T>
void Shuffle(std::vector<T>& deck, EffectContext& ctx) {
  const int n = static_cast<int>(deck.size());
  for (int j = 0; j < n; ++j) std::swap(deck[j], deck[ctx.Random(n)]);
}

gfx::Region CellRegion(Piece piece, Cell cell, int w, int h, int d) {
  if (piece == Piece::Cell) {
    return gfx::Region::FromRect({GridLine(cell.c, w, d), GridLine(cell.r, h, d),
                                  GridLine(cell.c + 1, w, d), GridLine(cell.r + 1, h, d)});
  }
  // Centred on the grid point and reaching its neighbours, so neighbouring
  // ellipses overlap.
  return gfx::Region::Ellipse({GridLine(cell.c - 1, w, d), GridLine(cell.r - 1, h, d),
                               GridLine(cell.c + 1, w, d), GridLine(cell.r + 1, h, d)});
}

}  // namespace

void RandomPatternEffect(EffectContext& ctx, int variant) {
  const int s = ctx.Steps();
  if (s <= 0 || s > kMaxSteps || variant < 1 || variant > static_cast<int>(kVariants.size()))
    return;
  const PatternVariant& v = kVariants[static_cast<std::size_t>(variant - 1)];
  const int w = ctx.width, h = ctx.height;
  const int d = DivisionCount(v.divisions, w, h, s);
  // Too small a picture to divide: the final full draw shows it.
  if (d <= 0) return;
  const bool lines = v.piece == Piece::Row || v.piece == Piece::Column;
  const int per_frame = v.quarter_per_frame ? std::max(1, d / 4) : 1;

  // Pieces are taken from the end of the deck; `left` is also the index
  // after the next one to take.
  std::vector<int> line_deck;
  std::vector<Cell> cell_deck;
  if (lines) {
    line_deck.resize(static_cast<std::size_t>(d));
    for (int b = 0; b < d; ++b) line_deck[static_cast<std::size_t>(b)] = b;
    Shuffle(line_deck, ctx);
  } else {
    const std::size_t side = static_cast<std::size_t>(d) + 1;
    cell_deck.resize(side * side);
    for (int r = 0; r <= d; ++r)
      for (int c = 0; c <= d; ++c) cell_deck[static_cast<std::size_t>(r) * side + c] = {c, r};
    Shuffle(cell_deck, ctx);
  }
  std::size_t left = lines ? line_deck.size() : cell_deck.size();

  // Slow effects on small step counts would need more frames than S^3; they
  // stop there and the final full draw completes the picture.
  const std::int64_t frame_cap = std::int64_t{s} * s * s;
  for (std::int64_t frame = 0; left > 0 && frame < frame_cap && !ctx.StopRequested(); ++frame) {
    gfx::Region region;
    if (lines) {
      const int b = line_deck[--left];
      region = v.piece == Piece::Row
                   ? gfx::Region::FromRect({0, GridLine(b, h, d), w, GridLine(b + 1, h, d)})
                   : gfx::Region::FromRect({GridLine(b, w, d), 0, GridLine(b + 1, w, d), h});
    } else {
      for (int k = 0; k < per_frame && left > 0; ++k) {
        gfx::Region piece = CellRegion(v.piece, cell_deck[--left], w, h, d);
        if (k == 0)
          region = std::move(piece);
        else
          AddRegion(region, std::move(piece));
      }
    }
    RevealRegion(ctx, std::move(region));
    ctx.engine.Pump().Sleep(ctx.step_delay);
    if (v.extra_sleep) ctx.engine.Pump().Sleep(s / 4);
    ctx.Process();
  }
}

}  // namespace gs::transitions
