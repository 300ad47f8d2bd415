#pragma once
// The document's pictures as the grid shows them: a name and a thumbnail
// each. Thumbnails come from the document's pool of workers and fill in as
// they come, so a long list shows at once. Drops are reported, not
// applied: the window turns them into edits of the document.
#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <memory>
#include <vector>

#include "studio/document.h"
#include "studio/thumbnails.h"

namespace gs::qt::studio {

inline constexpr int kThumbnailSize = 128;
// Rows dragged inside the grid travel as their numbers in this format.
inline constexpr char kRowsMime[] = "application/x-glimmerset-rows";

class SlideModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // `decoder` replaces the pool's own (tests).
  explicit SlideModel(gs::studio::Document& document, QObject* parent = nullptr,
                      gs::studio::ThumbnailDecoder decoder = gs::studio::DefaultThumbnailDecoder());
  ~SlideModel() override;

  // Follows a change of the document's pictures.
  void Changed(const gs::studio::Change& change);
  const std::vector<gs::studio::ItemPtr>& Pictures() const { return pictures_; }
  int RowOf(std::uint64_t id) const;
  // Pictures listed whose thumbnail has not come back yet.
  int PendingThumbnails() const;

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
  void Reload();
  void RequestMissing();
  void TakeThumbnails();

  gs::studio::Document& document_;
  std::vector<gs::studio::ItemPtr> pictures_;
  // Keyed by the item's id, which an edit or an undo never changes.
  QHash<std::uint64_t, QPixmap> thumbnails_;
  QPixmap placeholder_;
  std::unique_ptr<gs::studio::ThumbnailPool> pool_;
};

}  // namespace gs::qt::studio
