/*
 * Serves a view with a flat list of the document's pictures and a framed thumbnail for each, kept
 * in a hash by item id. Changed() copies the document's list between the begin and end calls Qt
 * demands, then asks the pool for the thumbnails still missing. Workers finish on threads of their
 * own; a queued call brings the results to TakeThumbnails() on the model's thread, which stores
 * them and repaints the row if the picture is still listed. Drags leave as row numbers and drops
 * come back as signals.
 */
#include "qt/studio/slide_model.h"

#include <QDataStream>
#include <QIODevice>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <algorithm>

namespace gs::qt::studio {
namespace {

// The document's pixels are 0x00RRGGBB; Qt reads a Format_RGB32 top byte
// as 0xFF without checking, so drawn into the frame (which has alpha, for
// the margins beside a picture that is not square) they would be copied as
// transparent. They are made opaque first.
QImage Opaque(const gfx::Bitmap& pixels) {
  QImage image(pixels.Width(), pixels.Height(), QImage::Format_RGB32);
  for (int y = 0; y < pixels.Height(); ++y) {
    const gfx::Pixel* from = pixels.Row(y);
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The top byte is filled by the OR: 0x00112233 becomes 0xFF112233.
    for (int x = 0; x < pixels.Width(); ++x) to[x] = 0xFF000000u | from[x];
  }
  return image;
}

// The picture is centred without scaling: one of 128 x 96 is drawn at x 0, y (128 - 96) / 2 = 16,
// and the bands above and below stay transparent. Null or empty pixels give a grey box with `mark`
// in it.
QPixmap Framed(const gfx::Bitmap* pixels, const QString& mark) {
  QImage framed(kThumbnailSize, kThumbnailSize, QImage::Format_ARGB32_Premultiplied);
  framed.fill(Qt::transparent);
  QPainter painter(&framed);
  if (pixels && pixels->Width() > 0 && pixels->Height() > 0) {
    const QImage image = Opaque(*pixels);
    painter.drawImage((kThumbnailSize - image.width()) / 2, (kThumbnailSize - image.height()) / 2, image);
  } else {
    painter.fillRect(framed.rect().adjusted(8, 8, -8, -8), QColor(0x40, 0x40, 0x40));
    painter.setPen(Qt::white);
    painter.drawText(framed.rect(), Qt::AlignCenter, mark);
  }
  painter.end();
  return QPixmap::fromImage(framed);
}

}  // namespace

SlideModel::SlideModel(gs::studio::Document& document, QObject* parent, gs::studio::ThumbnailDecoder decoder)
    : QAbstractListModel(parent), document_(document) {
  placeholder_ = Framed(nullptr, QStringLiteral("…"));
  pool_ = std::make_unique<gs::studio::ThumbnailPool>(kThumbnailSize, kThumbnailSize, 0, std::move(decoder));
  // From a worker: the results are taken on the model's thread.
  pool_->ready = [this] { QMetaObject::invokeMethod(this, [this] { TakeThumbnails(); }, Qt::QueuedConnection); };
  // Last, because it sends the first requests: the pool's ready handler has to be in place before
  // a worker can finish.
  Reload();
}

SlideModel::~SlideModel() {
  // The workers stop before the model they post to goes.
  pool_.reset();
}

// The document has already changed when this runs, while pictures_ still holds the list from
// before; the rows of a removal are therefore looked up in the old list.
void SlideModel::Changed(const gs::studio::Change& change) {
  using What = gs::studio::Change::What;
  if (change.what == What::kReset) return Reload();
  if (change.list != gs::studio::List::kPictures) return;
  const std::vector<gs::studio::ItemPtr>& now = document_.Pictures();
  switch (change.what) {
    case What::kInserted:
      // Qt wants the last row, not the one past it: first 3 and count 2 announce rows 3 to 4.
      beginInsertRows({}, change.first, change.first + change.count - 1);
      pictures_ = now;
      endInsertRows();
      break;
    case What::kRemoved:
      beginRemoveRows({}, change.first, change.first + change.count - 1);
      // Thumbnails already made stay, for an undo that brings the items back.
      for (int i = change.first; i < change.first + change.count; ++i)
        pool_->Cancel(pictures_[static_cast<std::size_t>(i)]->id);
      pictures_ = now;
      endRemoveRows();
      break;
    case What::kReplaced: {
      pool_->Cancel(pictures_[static_cast<std::size_t>(change.first)]->id);
      pictures_ = now;
      const QModelIndex i = index(change.first);
      emit dataChanged(i, i);
      break;
    }
    case What::kReordered:
      // Persistent indexes keep their row numbers here, so a view's selection would stay on the
      // row and not follow the picture; the window selects again by item id afterwards.
      emit layoutAboutToBeChanged();
      pictures_ = now;
      emit layoutChanged();
      break;
    default:
      return;
  }
  RequestMissing();
}

// Unlike a removal, a reset also forgets the finished thumbnails, so each picture listed is
// requested anew.
void SlideModel::Reload() {
  beginResetModel();
  pool_->CancelAll();
  pictures_ = document_.Pictures();
  thumbnails_.clear();
  endResetModel();
  RequestMissing();
}

// Absence from the hash does not tell a picture never asked for from one still being decoded, so
// Request() can come again for an item already waiting. A failed one has its mark stored and is
// not asked for again.
void SlideModel::RequestMissing() {
  for (const gs::studio::ItemPtr& item : pictures_)
    if (!thumbnails_.contains(item->id)) pool_->Request(item);
}

void SlideModel::TakeThumbnails() {
  for (gs::studio::Thumbnail& t : pool_->TakeReady()) {
    const bool video = t.error == "video";
    // A result is stored even if its picture has left the list meanwhile; RowOf() then gives -1
    // and nothing is repainted.
    thumbnails_.insert(t.id, Framed(t.error.empty() ? &t.pixels : nullptr,
                                    video ? QStringLiteral("Video") : QStringLiteral("?")));
    const int row = RowOf(t.id);
    if (row >= 0) {
      const QModelIndex i = index(row);
      emit dataChanged(i, i, {Qt::DecorationRole});
    }
  }
}

// Failed decodes do not count as pending, since their mark is in the hash.
int SlideModel::PendingThumbnails() const {
  return static_cast<int>(std::count_if(pictures_.begin(), pictures_.end(), [this](const gs::studio::ItemPtr& item) {
    return !thumbnails_.contains(item->id);
  }));
}

int SlideModel::RowOf(std::uint64_t id) const {
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    if (pictures_[i]->id == id) return static_cast<int>(i);
  return -1;
}

int SlideModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(pictures_.size());
}

QVariant SlideModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const gs::studio::Item& item = *pictures_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return QString::fromStdString(item.name);
    case Qt::DecorationRole: {
      const auto it = thumbnails_.find(item.id);
      return it != thumbnails_.end() ? *it : placeholder_;
    }
    default:
      return {};
  }
}

Qt::ItemFlags SlideModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = QAbstractListModel::flags(index);
  // Items take no drops themselves, only the space outside them does, so a view places a drop
  // between pictures.
  return index.isValid() ? base | Qt::ItemIsDragEnabled : base | Qt::ItemIsDropEnabled;
}

QStringList SlideModel::mimeTypes() const { return {QString::fromLatin1(kRowsMime), QStringLiteral("text/uri-list")}; }

QMimeData* SlideModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  for (const QModelIndex& i : indexes) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  // Rows are sent in ascending order and once each: 4, 1, 4 travels as 1, 4, at four bytes a row.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  QByteArray encoded;
  QDataStream out(&encoded, QIODevice::WriteOnly);
  for (int row : rows) out << qint32(row);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRowsMime), encoded);
  return data;
}

bool SlideModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
  return data && (data->hasFormat(QString::fromLatin1(kRowsMime)) || data->hasUrls());
}

bool SlideModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) {
  if (!data || action == Qt::IgnoreAction) return false;
  // A drop onto an item goes before it.
  if (row < 0 && parent.isValid()) row = parent.row();
  if (data->hasFormat(QString::fromLatin1(kRowsMime))) {
    QByteArray encoded = data->data(QString::fromLatin1(kRowsMime));
    QDataStream in(&encoded, QIODevice::ReadOnly);
    std::vector<int> rows;
    while (!in.atEnd()) {
      qint32 r = -1;
      in >> r;
      // A payload cut short, say six bytes, gives its first row and ends the loop. Row numbers
      // come from outside the model, so those beyond the list are dropped below.
      if (in.status() != QDataStream::Ok) break;
      if (r >= 0 && r < rowCount()) rows.push_back(r);
    }
    if (rows.empty()) return false;
    emit RowsDropped(rows, row);
    // The move is made by the window; the view must not remove the rows
    // it dragged as it would after a move between two models.
    return false;
  }
  if (data->hasUrls()) {
    QStringList paths;
    for (const QUrl& url : data->urls()) {
      if (url.isLocalFile()) paths << url.toLocalFile();
    }
    // Web addresses alone leave nothing to add, and the drop is refused.
    if (paths.isEmpty()) return false;
    emit FilesDropped(paths, row);
    return true;
  }
  return false;
}

}  // namespace gs::qt::studio
