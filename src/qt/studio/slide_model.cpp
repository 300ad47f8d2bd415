#include "qt/studio/slide_model.h"

#include <QBuffer>
#include <QDataStream>
#include <QIcon>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <algorithm>

#include "imaging/picture.h"

namespace gs::qt::studio {
namespace {

// A reduced decode: JPEG readers decode at a fraction of the size when the
// scaled size asks for it, which is most of the cost of a photo.
QImage Thumbnail(const StoredFile& file) {
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.bytes.data()),
                                             static_cast<qsizetype>(file.bytes.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, QByteArray(file.ext.c_str() + (file.ext.empty() ? 0 : 1)).toLower());
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kThumbnailSize || size.height() > kThumbnailSize))
    reader.setScaledSize(size.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (!image.isNull() && (image.width() > kThumbnailSize || image.height() > kThumbnailSize))
    image = image.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return image;
}

QPixmap Framed(const QImage& image, const QString& mark) {
  QPixmap pixmap(kThumbnailSize, kThumbnailSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  if (!image.isNull()) {
    painter.drawImage((kThumbnailSize - image.width()) / 2, (kThumbnailSize - image.height()) / 2, image);
  } else {
    painter.fillRect(pixmap.rect().adjusted(8, 8, -8, -8), QColor(0x40, 0x40, 0x40));
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, mark);
  }
  return pixmap;
}

}  // namespace

SlideModel::SlideModel(QObject* parent) : QAbstractListModel(parent) {
  placeholder_ = Framed({}, QStringLiteral("…"));
  pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

SlideModel::~SlideModel() {
  pool_.clear();
  pool_.waitForDone();
}

void SlideModel::SetPictures(const std::vector<FileRef>& pictures) {
  beginResetModel();
  pictures_ = pictures;
  // Thumbnails of files no longer listed go; an undo brings the same
  // files back and asks for them again.
  QHash<const StoredFile*, QPixmap> kept;
  for (const FileRef& f : pictures_) {
    if (auto it = thumbnails_.find(f.get()); it != thumbnails_.end()) kept.insert(f.get(), *it);
  }
  thumbnails_.swap(kept);
  endResetModel();
  for (const FileRef& f : pictures_) {
    if (!thumbnails_.contains(f.get()) && !pending_.contains(f.get())) Request(f);
  }
}

void SlideModel::Request(const FileRef& file) {
  pending_.insert(file.get(), file);
  const bool video = imaging::IsVideoExtension(file->ext);
  pool_.start([this, file, video] {
    const QImage image = video ? QImage() : Thumbnail(*file);
    // Delivered on the model's thread; dropped if the model is gone.
    QMetaObject::invokeMethod(
        this,
        [this, file, image, video] {
          pending_.remove(file.get());
          const auto it = std::find(pictures_.begin(), pictures_.end(), file);
          if (it == pictures_.end()) return;
          thumbnails_.insert(file.get(), Framed(image, video ? QStringLiteral("Video") : QStringLiteral("?")));
          const QModelIndex i = index(static_cast<int>(it - pictures_.begin()));
          emit dataChanged(i, i, {Qt::DecorationRole});
        },
        Qt::QueuedConnection);
  });
}

int SlideModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(pictures_.size());
}

QVariant SlideModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FileRef& f = pictures_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return f->name;
    case Qt::DecorationRole: {
      const auto it = thumbnails_.find(f.get());
      return it != thumbnails_.end() ? *it : placeholder_;
    }
    default:
      return {};
  }
}

Qt::ItemFlags SlideModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = QAbstractListModel::flags(index);
  return index.isValid() ? base | Qt::ItemIsDragEnabled : base | Qt::ItemIsDropEnabled;
}

QStringList SlideModel::mimeTypes() const { return {QString::fromLatin1(kRowsMime), QStringLiteral("text/uri-list")}; }

QMimeData* SlideModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<int> rows;
  for (const QModelIndex& i : indexes) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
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
    if (paths.isEmpty()) return false;
    emit FilesDropped(paths, row);
    return true;
  }
  return false;
}

}  // namespace gs::qt::studio
