#include "qt/media.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMediaMetaData>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include "qt/qt_platform.h"

namespace gs::qt {

QtMedia::QtMedia(QtPlatform& p, QtVideoPanel& panel) : p_(p), panel_(panel) {
  player_.setAudioOutput(&audio_);
  QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) Complete(platform::MediaResult::Successful);
  });
  QObject::connect(&player_, &QMediaPlayer::errorOccurred, [this](QMediaPlayer::Error error, const QString&) {
    if (error != QMediaPlayer::NoError) Complete(platform::MediaResult::Failed);
  });
}

QtMedia::~QtMedia() {
  playing_ = false;
  player_.stop();
  player_.setVideoOutput(nullptr);
  player_.setSource(QUrl());
}

void QtMedia::Complete(platform::MediaResult result) {
  if (!playing_) return;
  playing_ = false;
  last_ = result;
  p_.Deliver([result](platform::PlatformEvents& events) { events.OnMediaNotify(result); });
}

void QtMedia::Close() {
  if (!open_) return;
  open_ = false;
  // A play still running ends as aborted, reported only when asked for.
  const bool report = playing_ && notify_;
  playing_ = false;
  notify_ = false;
  player_.stop();
  player_.setVideoOutput(nullptr);
  player_.setSource(QUrl());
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
  player_.setSource(QUrl::fromLocalFile(file));
  // The core goes on only once the file is open, as with the Windows
  // devices; meanwhile nothing else of the core may run.
  QEventLoop wait;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
  const auto loaded = QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &wait, [&](auto status) {
    if (status != QMediaPlayer::LoadingMedia) wait.quit();
  });
  const auto failed = QObject::connect(&player_, &QMediaPlayer::errorOccurred, &wait, &QEventLoop::quit);
  const QMediaPlayer::MediaStatus now = player_.mediaStatus();
  if (now == QMediaPlayer::LoadingMedia || now == QMediaPlayer::NoMedia) {
    limit.start(kOpenTimeoutMs);
    p_.BeginBlocking();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    p_.EndBlocking();
  }
  QObject::disconnect(loaded);
  QObject::disconnect(failed);
  const QMediaPlayer::MediaStatus status = player_.mediaStatus();
  if (player_.error() != QMediaPlayer::NoError || status == QMediaPlayer::InvalidMedia ||
      status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::NoMedia) {
    const std::string why = player_.errorString().toStdString();
    player_.setSource(QUrl());
    throw platform::MediaError("cannot open '" + file_ + "'" + (why.empty() ? "" : ": " + why));
  }
  open_ = true;
  SetDisplayWindow(display_);
}

void QtMedia::SetDisplayWindow(platform::WindowHandle window) {
  display_ = window;
  if (!open_) return;
  if (window != 0 && window == panel_.Handle()) player_.setVideoOutput(panel_.Widget());
  else player_.setVideoOutput(nullptr);
}

gfx::Rect QtMedia::DisplayRect() {
  if (!open_ || !player_.hasVideo()) return {};
  QSize size = player_.metaData().value(QMediaMetaData::Resolution).toSize();
  if (!size.isValid() || size.isEmpty()) {
    const auto tracks = player_.videoTracks();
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
  player_.setPosition(0);
  player_.play();
}

}  // namespace gs::qt
