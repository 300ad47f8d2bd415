#pragma once
// A set of pixels kept as y-x bands: horizontal bands of rows, each with a
// sorted list of disjoint, non-touching spans [x0, x1). Two vertically
// adjacent bands never have identical spans (they are merged), and no band is
// empty. This is the representation of the platform's clip regions, and the
// shapes are rasterized with the platform's pixel rules:
//
//   band  top=2 bottom=4 : [0,3) [6,9)      ###...###
//                                           ###...###
//   band  top=4 bottom=5 : [3,6)            ...###...
#include <span>
#include <vector>

#include "gfx/geometry.h"

namespace gs::gfx {

enum class FillMode { Alternate, Winding };
enum class CombineMode { And, Or, Xor, Diff };

struct Span {
  int x0 = 0;
  int x1 = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

class Region {
 public:
  struct Band {
    int top = 0;
    int bottom = 0;
    std::span<const Span> spans;
  };

  Region() = default;

  // The rectangle's corners may be given in either order.
  static Region FromRect(const Rect& r);
  // A polygon's pixel (x, y) is inside when the point (x, y) is inside, with
  // points on left and top edges counted in and those on right and bottom
  // edges left out, as the platform's polygon regions are built.
  static Region Polygon(std::span<const Point> points, FillMode mode);
  // An ellipse filling the box (right and bottom excluded).
  static Region Ellipse(const Rect& box);
  // A rectangle whose corners are quarters of an ellipse of the given size,
  // limited to the box.
  static Region RoundRect(const Rect& box, int ellipse_width, int ellipse_height);

  static Region Combine(const Region& a, const Region& b, CombineMode mode);
  Region operator|(const Region& o) const { return Combine(*this, o, CombineMode::Or); }
  Region operator&(const Region& o) const { return Combine(*this, o, CombineMode::And); }
  Region operator^(const Region& o) const { return Combine(*this, o, CombineMode::Xor); }
  Region& operator|=(const Region& o) { return *this = *this | o; }

  bool Empty() const { return bands_.empty(); }
  // The smallest rectangle holding every pixel; (0,0,0,0) when empty.
  Rect Bounds() const;
  bool Contains(int x, int y) const;
  void Offset(int dx, int dy);

  int BandCount() const { return static_cast<int>(bands_.size()); }
  Band BandAt(int i) const;
  // The spans of row y (empty outside the region).
  std::span<const Span> RowSpans(int y) const;
  // The region as banded rectangles, band by band, left to right.
  std::vector<Rect> Rects() const;
  // Checks the representation's invariants (for tests and debug checks).
  bool Valid() const;

  friend bool operator==(const Region&, const Region&) = default;

 private:
  struct BandRec {
    int top;
    int bottom;
    unsigned first;
    unsigned count;
    friend bool operator==(const BandRec&, const BandRec&) = default;
  };
  friend class RegionBuilder;

  std::vector<BandRec> bands_;
  std::vector<Span> spans_;
};

}  // namespace gs::gfx
