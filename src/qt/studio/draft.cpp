/*
 * Moves a saver between its file and a Draft held in memory. OpenDraft parses the payload and
 * copies the program and each media entry into buffers; SaveDraft wraps those buffers as sources
 * and streams them through the payload writer into a QSaveFile. New media enters through
 * ReadStoredFile, which vets a file before it becomes a StoredFile. Stored files are immutable and
 * shared by pointer, so drafts can be copied cheaply, and an edit must replace a reference, not
 * change the bytes behind it.
 */
#include "qt/studio/draft.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "gfx/canvas.h"
#include "imaging/bmp.h"
#include "imaging/picture.h"
#include "payload/byte_io.h"
#include "payload/reader.h"
#include "payload/writer.h"
#include "settings/effect_list.h"
#include "slideshow/geometry.h"

namespace gs::qt::studio {
namespace {

// The preview picture made from the first picture when the saver has none:
// the shape of the Display Properties monitor, twice its size.
constexpr int kPreviewWidth = 304;
constexpr int kPreviewHeight = 224;

// Lets the payload reader work on an open QFile. It keeps only a reference, so the file must
// outlive it, and the size is the one found at construction.
class QFileSource : public payload::ByteSource {
 public:
  explicit QFileSource(QFile& file) : file_(file), size_(file.size()) {}
  std::int64_t Size() override { return size_; }
  // Fills the whole span or throws; a short read at the end of the file counts as a failure.
  void ReadAt(std::int64_t position, std::span<std::uint8_t> into) override {
    if (!file_.seek(position) ||
        file_.read(reinterpret_cast<char*>(into.data()), static_cast<qint64>(into.size())) !=
            static_cast<qint64>(into.size()))
      throw std::runtime_error(file_.fileName().toStdString() + ": cannot be read");
  }

 private:
  QFile& file_;
  std::int64_t size_;
};

// Passes the writer's output to the QSaveFile, which it does not own. A short write throws, which
// makes SaveDraft give up the partial file.
class SaveSink : public payload::ByteSink {
 public:
  explicit SaveSink(QSaveFile& file) : file_(file) {}
  void Write(std::span<const std::uint8_t> bytes) override {
    if (file_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size()))
      throw std::runtime_error(file_.fileName().toStdString() + ": " + file_.errorString().toStdString());
  }

 private:
  QSaveFile& file_;
};

std::vector<std::uint8_t> ReadBytes(payload::ByteSource& source, std::int64_t position, std::int64_t size) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  source.ReadAt(position, bytes);
  return bytes;
}

// The bytes are moved in, not copied, and are const from here on.
FileRef Stored(QString name, std::string ext, std::vector<std::uint8_t> bytes) {
  return std::make_shared<const StoredFile>(StoredFile{std::move(name), std::move(ext), std::move(bytes)});
}

// Takes the last suffix with its dot and its case: "a.tar.GZ" gives ".GZ". A name without a suffix
// gives an empty string, not a lone dot.
QString ExtOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  return suffix.isEmpty() ? QString() : "." + suffix;
}

// The first picture fitted on black, or nothing when no picture decodes.
FileRef PreviewFrom(const Draft& draft) {
  for (const FileRef& file : draft.pictures) {
    // Videos share the list with pictures and are passed over here.
    if (!imaging::IsPictureExtension(file->ext)) continue;
    try {
      const imaging::Picture picture =
          imaging::DecodePicture(file->ext, file->bytes, {}, {kPreviewWidth, kPreviewHeight});
      gfx::Bitmap bitmap(kPreviewWidth, kPreviewHeight);
      gfx::Canvas canvas(bitmap);
      imaging::DrawPicture(canvas,
                           slideshow::PictureRect(slideshow::kResize, kPreviewWidth, kPreviewHeight,
                                                  picture.NaturalWidth(), picture.NaturalHeight()),
                           picture);
      return Stored(QStringLiteral("preview.bmp"), ".bmp", imaging::EncodeBmp24(bitmap));
    } catch (const std::exception&) {
      // The next picture may do.
    }
  }
  return nullptr;
}

}  // namespace

// A player that is missing or cannot be opened is no error: the program stays null and the draft
// is still usable.
Draft NewDraft() {
  Draft d;
  const QString player = InstalledWindowsPlayer();
  if (!player.isEmpty()) {
    QFile file(player);
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      d.program = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    }
  }
  d.defaults.Seconds = 5;
  d.defaults.DisplayOrder = 0;
  d.defaults.Stretch = 0;
  d.defaults.EffectSpeed = 4;
  d.defaults.Loop = 1;
  d.defaults.GradientStyle = 1;
  d.defaults.BackColor1 = 0x000000;
  d.defaults.BackColor2 = 0x800000;  // dark blue, red in the low byte
  // The effect list is a string with one character per effect, whose code is the effect's number.
  // Numbers start at 1, so the string holds no zero character.
  std::string all;
  for (int id = 1; id <= settings::kEffectListSize; ++id) all += static_cast<char>(id);
  d.strings[payload::kDefaultEffects] = all;
  return d;
}

// Everything is copied out before returning, so the file is closed again and the draft does not
// depend on it.
Draft OpenDraft(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
  QFileSource source(file);
  const payload::Payload p = payload::ReadPayload(source);
  const payload::Layout layout = payload::MakeLayout(p.header);
  Draft d;
  // All bytes before the payload are the program; they are kept as they are, so that a later save
  // can write them back.
  d.program = std::make_shared<const std::vector<std::uint8_t>>(ReadBytes(source, 0, layout.payload_start));
  d.strings = p.strings;
  d.defaults = p.header;
  // Videos and pictures share one counter, so a name shows the place in the show: a picture
  // followed by a video may be "Picture 1.jpg" and "Video 2.avi".
  int n = 0;
  for (const payload::MediaEntry& e : p.images) {
    const QString name = QStringLiteral("%1 %2%3")
                             .arg(payload::IsVideoExt(e.Ext) ? QStringLiteral("Video") : QStringLiteral("Picture"))
                             .arg(++n)
                             .arg(QString::fromLatin1(e.Ext.c_str()));
    d.pictures.push_back(Stored(name, e.Ext, ReadBytes(source, payload::ImagePosition(layout, e), e.Size)));
  }
  n = 0;
  for (const payload::MediaEntry& e : p.melodies) {
    const QString name = QStringLiteral("Melody %1%2").arg(++n).arg(QString::fromLatin1(e.Ext.c_str()));
    d.melodies.push_back(Stored(name, e.Ext, ReadBytes(source, payload::MelodyPosition(layout, e), e.Size)));
  }
  if (p.header.BackgroundSize > 0)
    d.background = Stored(QStringLiteral("Background") + QString::fromLatin1(p.header.BackgroundExt.c_str()),
                          p.header.BackgroundExt, ReadBytes(source, layout.background, p.header.BackgroundSize));
  if (p.header.PreviewSize > 0)
    d.preview = Stored(QStringLiteral("preview.bmp"), ".bmp", ReadBytes(source, layout.payload_start, p.header.PreviewSize));
  // Sizes and counts are the writer's to work out again.
  d.defaults.PayloadSize = d.defaults.FileSize = d.defaults.ImageCount = d.defaults.MelodyCount = 0;
  d.defaults.ImageSectionSize = d.defaults.BackgroundSize = d.defaults.PreviewSize = d.defaults.MelodySectionSize = 0;
  // The extension now travels with the background's StoredFile, from which SaveDraft takes it.
  d.defaults.BackgroundExt.clear();
  return d;
}

// Gathers the draft into a SaverContent of pointers to in-memory sources, then writes it in one
// pass. The draft itself is not changed, even when a preview has to be made.
void SaveDraft(const Draft& draft, const QString& path, const SaveProgress& progress) {
  if (draft.pictures.empty()) throw std::runtime_error("A saver needs at least one picture or video.");
  const std::vector<std::uint8_t> no_program;
  payload::MemorySource program(draft.program ? *draft.program : no_program);
  std::vector<payload::MemorySource> sources;
  // The content keeps pointers to elements of this vector, so it must never reallocate. The 2 is
  // for the preview and the background: 3 pictures and 2 melodies reserve 7 places. Another kind
  // of source needs its own place here.
  sources.reserve(draft.pictures.size() + draft.melodies.size() + 2);
  payload::SaverContent content;
  content.strings = draft.strings;
  content.defaults = draft.defaults;
  // The local reference keeps a preview made here alive until the writer is done. When no picture
  // decodes, as in a saver of videos alone, there is none and the saver is written without it.
  const FileRef preview = draft.preview ? draft.preview : PreviewFrom(draft);
  if (preview) content.preview = &sources.emplace_back(preview->bytes);
  for (const FileRef& f : draft.pictures) content.images.push_back({f->ext, &sources.emplace_back(f->bytes)});
  if (draft.background) {
    content.background = &sources.emplace_back(draft.background->bytes);
    content.background_ext = draft.background->ext;
  }
  for (const FileRef& f : draft.melodies) content.melodies.push_back({f->ext, &sources.emplace_back(f->bytes)});

  QSaveFile file(path);
  // The partial file is written beside the target and renamed over it.
  file.setDirectWriteFallback(false);
  // With the fallback off, a folder that cannot take the partial file fails here, and the target
  // is not overwritten in place.
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
  try {
    SaveSink sink(file);
    payload::WriteSaver(sink, program, content, progress);
  } catch (...) {
    // Discards the partial file and passes the exception on unchanged, so the caller can tell
    // SaveCancelled from a real failure.
    file.cancelWriting();
    throw;
  }
  // The target is replaced only here; until then an earlier file stays whole.
  if (!file.commit()) throw std::runtime_error(path.toStdString() + ": " + file.errorString().toStdString());
  // Only a saver with a program in front can be run, so only that one gets the execute bits, added
  // to the permissions it has.
  if (draft.program && !draft.program->empty())
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Judges by the extension alone, in any case, and does not open the file.
FileKind KindOf(const QString& path) {
  const std::string ext = ExtOf(path).toLower().toStdString();
  if (ext == ".scr") return FileKind::Saver;
  // Videos count as pictures because both go into the same show list.
  if (imaging::IsPictureExtension(ext) || imaging::IsVideoExtension(ext)) return FileKind::Picture;
  if (ext == ".wav" || ext == ".mp3" || ext == ".mid" || ext == ".midi" || ext == ".rmi") return FileKind::Melody;
  return FileKind::Unknown;
}

// Checks go from cheap to costly, and the contents are read only once the name has passed. A
// refusal returns null; on success `refusal` is left as it was.
FileRef ReadStoredFile(const QString& path, QString* refusal) {
  const QFileInfo info(path);
  const QString ext = ExtOf(path);
  // The caller may pass null when it does not need the reason.
  auto refuse = [&](const QString& reason) {
    if (refusal) *refusal = reason;
    return FileRef();
  };
  if (!info.isFile()) return refuse(QStringLiteral("not a file"));
  // The dot counts towards the length, since it is stored too.
  if (ext.size() > static_cast<int>(payload::kExtSize)) return refuse(QStringLiteral("its extension is too long"));
  if (KindOf(path) == FileKind::Unknown)
    return refuse(QStringLiteral("the player shows no file of extension '%1'").arg(ext));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return refuse(file.errorString());
  const QByteArray bytes = file.readAll();
  if (bytes.isEmpty()) return refuse(QStringLiteral("the file is empty"));
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  // A trial decode at a small size, with the result thrown away, finds a damaged picture now and
  // not during the show. Videos and melodies are not decoded.
  if (imaging::IsPictureExtension(ext.toStdString())) {
    try {
      (void)imaging::DecodePicture(ext.toStdString(), data, {}, {160, 160});
    } catch (const imaging::UnsupportedPicture&) {
      // Metafiles need the platform's renderer; the player has one.
    } catch (const std::exception& e) {
      return refuse(QStringLiteral("the picture cannot be read (%1)").arg(QString::fromUtf8(e.what())));
    }
  }
  return Stored(info.fileName(), ext.toStdString(), std::move(data));
}

// The place beside the program wins over the shared folder. From /usr/bin the second place is
// cleaned to /usr/share/glimmerset/glimmerset-player.scr.
QString InstalledWindowsPlayer() {
  const QDir dir(QCoreApplication::applicationDirPath());
  for (const QString& place :
       {dir.filePath(QStringLiteral("glimmerset-player.scr")),
        dir.filePath(QStringLiteral("../share/glimmerset/glimmerset-player.scr"))}) {
    if (QFileInfo(place).isFile()) return QDir::cleanPath(place);
  }
  return {};
}

QStringList LocalPaths(const QStringList& arguments) {
  QStringList paths;
  for (const QString& a : arguments) {
    if (a.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
      const QUrl url(a);
      // An address of another machine stays as given, to be refused by
      // name rather than dropped unseen.
      if (url.isLocalFile() && url.host().isEmpty())
        paths << url.toLocalFile();
      else if (url.isLocalFile() && url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        paths << url.path(QUrl::FullyDecoded);
      else
        paths << a;
    } else if (!a.isEmpty()) {
      paths << a;
    }
  }
  return paths;
}

}  // namespace gs::qt::studio
