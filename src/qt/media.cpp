#include "qt/media.h"

#include <dlfcn.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace gs::qt {
namespace {

// Without a sound device the sound libraries complain each time a melody
// opens the device: a dozen lines of ALSA, OpenAL and Qt per melody, every
// loop of the playlist. The first complaint is said once, as a line of ours;
// the repeats say nothing new.
std::atomic<bool> g_sound_said{false};

void SaySoundTroubleOnce(const char* what) {
  if (g_sound_said.exchange(true)) return;
  std::fprintf(stderr, "glimmerset-player: sound: %s (said once; melodies may play silently)\n", what);
  std::fflush(stderr);
}

// ALSA's error handler, as snd_lib_error_set_handler takes it.
void AlsaError(const char*, int, const char*, int, const char* format, ...) {
  if (g_sound_said.load()) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SaySoundTroubleOnce(text);
}

QtMessageHandler g_previous_handler = nullptr;

// Qt's media warnings repeat with every melody as well: each distinct one
// is passed on once.
void OnceForMedia(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && context.category != nullptr && QByteArray(context.category).startsWith("qt.multimedia")) {
    static std::mutex mutex;
    static std::set<QString> said;
    const std::lock_guard<std::mutex> lock(mutex);
    if (!said.insert(message).second) return;
  }
  if (g_previous_handler != nullptr) {
    g_previous_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

void QuietSoundLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    // OpenAL's own log is its errors on standard error; ALSA's below say
    // the same once.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // The library GStreamer's sound outputs load; it stays loaded with them.
    if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
      if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&AlsaError);
    }
    g_previous_handler = qInstallMessageHandler(&OnceForMedia);
  });
}

}  // namespace

QtMedia::~QtMedia() {
  playing_ = false;
  if (!player_) return;
  player_->stop();
  player_->setVideoOutput(nullptr);
  player_->setSource(QUrl());
}

QMediaPlayer& QtMedia::Player() {
  if (player_) return *player_;
  player_ = std::make_unique<QMediaPlayer>();
  audio_ = std::make_unique<QAudioOutput>();
  player_->setAudioOutput(audio_.get());
  QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) Complete(platform::MediaResult::Successful);
  });
  QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, [this](QMediaPlayer::Error error, const QString&) {
    if (error != QMediaPlayer::NoError) Complete(platform::MediaResult::Failed);
  });
  return *player_;
}

void QtMedia::Complete(platform::MediaResult result) {
  if (!playing_) return;
  playing_ = false;
  last_ = result;
  host_.Complete(result);
}

void QtMedia::Close() {
  if (!open_) return;
  open_ = false;
  ++generation_;
  // A play still running ends as aborted, reported only when asked for.
  const bool report = playing_ && notify_;
  playing_ = false;
  notify_ = false;
  if (player_) {
    player_->stop();
    player_->setVideoOutput(nullptr);
    player_->setSource(QUrl());
  }
  if (report) {
    playing_ = true;
    Complete(platform::MediaResult::Aborted);
  }
}

void QtMedia::Open() {
  if (open_) Close();
  notify_ = false;
  const QString file = QString::fromStdString(file_);
  if (!QFileInfo(file).isReadable()) throw platform::MediaError("cannot open '" + file_ + "'");
  ++generation_;
  video_ = host_.IsVideoFile(file_);
  if (video_) {
    // The panel is the video's output from the start and stays so until
    // Close. Swapping the sink of a loaded pipeline (Qt 6.4 over GStreamer)
    // now and then raises a stream error though the video plays on; that
    // error completes the play as failed, and the show, which goes on only
    // after a video that ended well, would stay on it for ever.
    Player().setVideoOutput(static_cast<QVideoWidget*>(host_.VideoWidget()));
    Player().setSource(QUrl::fromLocalFile(file));
    WaitUntilLoaded();
  }
  open_ = true;
}

void QtMedia::WaitUntilLoaded() {
  QMediaPlayer& player = Player();
  QEventLoop wait;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
  const auto loaded = QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &wait, [&](auto status) {
    if (status != QMediaPlayer::LoadingMedia) wait.quit();
  });
  const auto failed = QObject::connect(&player, &QMediaPlayer::errorOccurred, &wait, &QEventLoop::quit);
  const QMediaPlayer::MediaStatus now = player.mediaStatus();
  if (now == QMediaPlayer::LoadingMedia || now == QMediaPlayer::NoMedia) {
    limit.start(kOpenTimeoutMs);
    host_.BeginBlocking();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    host_.EndBlocking();
  }
  QObject::disconnect(loaded);
  QObject::disconnect(failed);
  const QMediaPlayer::MediaStatus status = player.mediaStatus();
  if (player.error() != QMediaPlayer::NoError || status == QMediaPlayer::InvalidMedia ||
      status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::NoMedia) {
    const std::string why = player.errorString().toStdString();
    player.setSource(QUrl());
    throw platform::MediaError("cannot open '" + file_ + "'" + (why.empty() ? "" : ": " + why));
  }
}

gfx::Rect QtMedia::DisplayRect() {
  if (!open_ || !video_ || !Player().hasVideo()) return {};
  QSize size = player_->metaData().value(QMediaMetaData::Resolution).toSize();
  if (!size.isValid() || size.isEmpty()) {
    const auto tracks = player_->videoTracks();
    if (!tracks.isEmpty()) size = tracks.front().value(QMediaMetaData::Resolution).toSize();
  }
  if (!size.isValid()) return {};
  return {0, 0, size.width(), size.height()};
}

void QtMedia::Play() {
  if (!open_) throw platform::MediaError("no media file is open");
  if (playing_) Complete(platform::MediaResult::Superseded);
  notify_ = false;
  playing_ = true;
  if (video_) {
    Player().setPosition(0);
    Player().play();
    return;
  }
  const unsigned generation = generation_;
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file_));
  host_.AfterFirstPicture([this, generation, url] {
    if (generation != generation_ || !playing_) return;
    QMediaPlayer& player = Player();
    if (player.source() != url) player.setSource(url);
    else player.setPosition(0);
    player.play();
  });
}

namespace {

std::unique_ptr<platform::MediaPlayer> MakePlayer(MediaHost& host) {
  QuietSoundLibraries();
  return std::make_unique<QtMedia>(host);
}

QWidget* MakeVideoWidget(QWidget* parent) {
  auto* widget = new QVideoWidget(parent);
  widget->setAspectRatioMode(Qt::IgnoreAspectRatio);
  widget->hide();
  return widget;
}

constexpr MediaModule kModule{kMediaModuleContract, &MakePlayer, &MakeVideoWidget};

}  // namespace
}  // namespace gs::qt

extern "C" __attribute__((visibility("default"))) const gs::qt::MediaModule* glimmerset_media_module() {
  return &gs::qt::kModule;
}
