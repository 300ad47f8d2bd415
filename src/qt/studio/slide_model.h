#pragma once
// The pictures of the draft as the grid shows them: a name and a thumbnail
// each. Thumbnails are decoded small on worker threads and fill in as they
// come, so a long list shows at once. Drops are reported, not applied: the
// window turns them into edits that can be undone.
#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QThreadPool>
#include <vector>

#include "qt/studio/draft.h"

namespace gs::qt::studio {

inline constexpr int kThumbnailSize = 128;
// Rows dragged inside the grid travel as their numbers in this format.
inline constexpr char kRowsMime[] = "application/x-glimmerset-rows";

class SlideModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit SlideModel(QObject* parent = nullptr);
  ~SlideModel() override;

  void SetPictures(const std::vector<FileRef>& pictures);
  const std::vector<FileRef>& Pictures() const { return pictures_; }
  // Thumbnails asked for and not yet back.
  int PendingThumbnails() const { return static_cast<int>(pending_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 signals:
  // Files from outside, to insert before `row` (the end when -1).
  void FilesDropped(const QStringList& paths, int row);
  // Rows of the grid, to move before `row` (the end when -1).
  void RowsDropped(const std::vector<int>& rows, int row);

 private:
  void Request(const FileRef& file);

  std::vector<FileRef> pictures_;
  // Keyed by the stored file, which an edit shares and never changes.
  QHash<const StoredFile*, QPixmap> thumbnails_;
  QHash<const StoredFile*, FileRef> pending_;
  QPixmap placeholder_;
  QThreadPool pool_;
};

}  // namespace gs::qt::studio
