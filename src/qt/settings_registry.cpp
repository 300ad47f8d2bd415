/*
 * Maps registry calls onto INI files, with one QSettings file behind each key. OpenCurrentUser
 * turns the key path into a file name through FileOf, makes the folder and an empty file when
 * asked to create, and hands back a SettingsKey that works on that file. The key stores a value as
 * text with a type prefix: writes go through Write, which syncs at once, and reads go through Text
 * and then check the prefix. A missing key comes back as null, while a missing or wrong-typed
 * value is thrown as RegistryError.
 */
#include "qt/settings_registry.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <cctype>
#include <charconv>

#include "qt/text.h"

namespace gs::qt {
namespace {

// Must stay in lower case: FileOf compares it with a lowered copy of the path.
constexpr char kSaverKeys[] = "software\\glimmerset\\";
const QString kDword = QStringLiteral("dword:");
const QString kString = QStringLiteral("sz:");

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Latin-1 maps each byte to one character, so a name with bytes above 127 cannot fail to decode.
QString Name(const std::string& name) { return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())); }

class SettingsKey : public platform::RegistryKey {
 public:
  explicit SettingsKey(const QString& file) : settings_(file, QSettings::IniFormat) {}

  bool ValueExists(const std::string& name) override { return settings_.contains(Name(name)); }

  std::int32_t ReadInteger(const std::string& name) override {
    const QString text = Text(name);
    if (!text.startsWith(kDword)) throw WrongType(name);
    const std::string digits = text.mid(kDword.size()).trimmed().toStdString();
    long long value = 0;
    // The whole text must be one decimal number: "0x10" stops at the x and is refused, as is a
    // number with text after it.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A DWORD is 32 bits; both readings of its bit pattern are accepted.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < INT32_MIN ||
        value > static_cast<long long>(UINT32_MAX))
      throw WrongType(name);
    // Going through the unsigned type keeps the bit pattern: "dword:4294967295" and "dword:-1"
    // both read as -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  std::string ReadString(const std::string& name) override {
    const QString text = Text(name);
    if (!text.startsWith(kString)) throw WrongType(name);
    const QByteArray bytes = text.mid(kString.size()).toLatin1();
    std::string out(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // As a registry string, the text ends at its first zero character.
    if (const auto zero = out.find('\0'); zero != std::string::npos) out.resize(zero);
    return out;
  }

  void WriteInteger(const std::string& name, std::int32_t value) override {
    Write(name, kDword + QString::number(value));
  }

  void WriteString(const std::string& name, const std::string& value) override {
    Write(name, kString + QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
  }

 private:
  static platform::RegistryError WrongType(const std::string& name) {
    return platform::RegistryError("Invalid data type for '" + name + "'");
  }

  // Gives the raw text, prefix included; the caller checks the type. A hand-edited Effect=sz:a,b
  // arrives as the list "sz:a" and "b" and is joined back to "sz:a,b".
  QString Text(const std::string& name) {
    const QVariant v = settings_.value(Name(name));
    if (!v.isValid()) throw platform::RegistryError("cannot read the value '" + name + "' (no such value)");
    // An unquoted hand edit with commas reads as a list.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
  }

  // Each value reaches the disk before the next is written, so a failure
  // is reported at the value that caused it.
  void Write(const std::string& name, const QString& text) {
    settings_.setValue(Name(name), text);
    settings_.sync();
    if (settings_.status() != QSettings::NoError)
      throw platform::RegistryError("cannot write the value '" + name + "' to " +
                                    settings_.fileName().toStdString());
  }

  QSettings settings_;
};

}  // namespace

std::string SettingsRegistry::DefaultFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // The fallback applies only when Qt names no configuration folder.
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
  return (base + QStringLiteral("/glimmerset")).toStdString();
}

// Leading backslashes are dropped and the prefix is matched without regard to case.
// "\Software\Glimmerset\Alps" passes "Alps" to SafeFileName, with its case kept; "Control
// Panel\Desktop" is lowered whole and gets the leading dot. The prefix with no title after it also
// takes the dotted form.
std::string SettingsRegistry::FileOf(const std::string& path) const {
  std::string sub = path;
  while (!sub.empty() && sub.front() == '\\') sub.erase(0, 1);
  const std::string prefix = kSaverKeys;
  if (sub.size() > prefix.size() && Lower(sub.substr(0, prefix.size())) == prefix)
    return folder_ + "/" + SafeFileName(sub.substr(prefix.size())) + ".conf";
  return folder_ + "/." + SafeFileName(Lower(sub)) + ".conf";
}

std::unique_ptr<platform::RegistryKey> SettingsRegistry::OpenCurrentUser(const std::string& path, bool create) {
  const QString file = QString::fromStdString(FileOf(path));
  if (!create) {
    // QSettings would open a missing file as an empty one, so absence has to be tested here.
    if (!QFile::exists(file)) return nullptr;
    return std::make_unique<SettingsKey>(file);
  }
  const QString folder = QString::fromStdString(folder_);
  QDir dir;
  // Permissions are set only on a folder made here; one that already exists keeps its own.
  if (!dir.exists(folder)) {
    if (!dir.mkpath(folder)) throw platform::RegistryError("cannot create the folder " + folder_);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // The test protects stored values: opening with WriteOnly would truncate an existing file.
  if (!QFile::exists(file)) {
    // The key exists once created, with no values yet.
    QFile empty(file);
    if (!empty.open(QIODevice::WriteOnly)) throw platform::RegistryError("cannot create " + file.toStdString());
  }
  return std::make_unique<SettingsKey>(file);
}

}  // namespace gs::qt
