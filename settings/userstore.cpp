/*
 * Keeps the user's settings in a QSettings whose place is derived from SettingsKeyPath. A caller
 * opens the settings, wraps them in the store adapter and hands that to the record code, which
 * reads and writes single values by section and name. A value of the wrong type or form turns into
 * a default, an empty text or nullopt, not an error. Writes report nothing themselves, so a save
 * ends with FlushSettings, which turns a refused write into an exception.
 */
#include "userstore.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Part of SettingsKeyPath counted from its end: 0 the last, 1 the one before.
constexpr std::string_view KeyPathPart(std::size_t fromEnd)
{
    std::string_view path = SettingsKeyPath;
    for (;;) {
        const std::size_t cut = path.rfind('\\');
        // Each round cuts one part off the end: for 1, the first drops "TessivoHTML" and the
        // second returns "Mirtavel". With no backslash left, npos + 1 wraps to 0 and the whole
        // rest is the part.
        const std::string_view part = path.substr(cut + 1);
        if (fromEnd == 0 || cut == std::string_view::npos)
            return part;
        path = path.substr(0, cut);
        --fromEnd;
    }
}
static_assert(KeyPathPart(0) == "TessivoHTML" && KeyPathPart(1) == "Mirtavel");

QString toQString(std::string_view text)
{
    // The length is passed because a view need not end in a zero: the one for "Mirtavel" runs on
    // into "\TessivoHTML".
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString valueKey(std::string_view section, std::string_view name)
{
    return toQString(section) + QLatin1Char('/') + toQString(name);
}

}  // namespace

QString SettingsOrganization()
{
    return toQString(KeyPathPart(1));
}

QString SettingsApplication()
{
    return toQString(KeyPathPart(0));
}

std::unique_ptr<QSettings> OpenUserSettings()
{
    // QSettings reads its file when it is made: a pipe or a device put there
    // would hold it up for good, or feed it without end. (On Windows the
    // settings are the registry key and no such file exists.)
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                         SettingsOrganization() + QLatin1Char('/') + SettingsApplication() + QStringLiteral(".conf");
    std::error_code ec;
    // With ec given, status() does not throw: a failed query yields a type that is neither regular
    // nor not_found, and is refused below. A missing file passes, as on a first run.
    const std::filesystem::file_type type = std::filesystem::status(QFile::encodeName(file).toStdString(), ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found)
        throw std::runtime_error(
            QCoreApplication::translate("Settings", "The settings \"%1\" are not a regular file; they are not read")
                .arg(file)
                .toStdString());
    // On Windows this is the key HKEY_CURRENT_USER\Software\Mirtavel\TessivoHTML
    // (key names ignore case), elsewhere ~/.config/Mirtavel/TessivoHTML.conf.
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                SettingsOrganization(), SettingsApplication());
    // With fallbacks on, KeyExists could find a section, and reads could return values, that this
    // user never stored.
    settings->setFallbacksEnabled(false);
    return settings;
}

void FlushSettings(QSettings& settings)
{
    settings.sync();
    // sync() returns nothing; a failed write shows only in status().
    if (settings.status() == QSettings::AccessError)
        throw std::runtime_error(QCoreApplication::translate("Settings", "Cannot write the settings \"%1\": access denied")
                                     .arg(settings.fileName())
                                     .toStdString());
}

std::optional<QString> StoredText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(','));
    default:
        return std::nullopt;
    }
}

std::optional<bool> StoredBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Stays empty for other types and so matches neither word: a stored 1 gives true, 2 or "yes"
    // gives nullopt.
    QString text;
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt ||
        value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong)
        text = value.toString();
    else if (const auto stored = StoredText(value))
        text = stored->toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

bool QSettingsHighlightStore::KeyExists(std::string_view section)
{
    settings_.beginGroup(toQString(section));
    const bool exists = !settings_.allKeys().isEmpty();
    // The other methods use the same QSettings: a group left open would put its name before each
    // later key.
    settings_.endGroup();
    return exists;
}

std::int32_t QSettingsHighlightStore::ReadInteger(std::string_view section, std::string_view name,
                                                  std::int32_t defaultValue)
{
    const QVariant value = settings_.value(valueKey(section, name));
    // A registry DWORD arrives as a number, a settings file's value as text;
    // both go through the one integer reading.
    std::optional<QString> text;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        text = value.toString();
        break;
    default:
        text = StoredText(value);
    }
    // A missing value is an invalid QVariant, which has no text and so takes the default too.
    if (!text)
        return defaultValue;
    return ParseStoredInteger(text->toStdString()).value_or(defaultValue);
}

std::string QSettingsHighlightStore::ReadString(std::string_view section, std::string_view name,
                                                std::string_view defaultValue)
{
    const QVariant value = settings_.value(valueKey(section, name));
    // The default is for a missing value alone; a stored number gives "", not its digits as in
    // ReadInteger.
    if (!value.isValid())
        return std::string(defaultValue);
    // A value that is there but no text reads as an empty record, as a record
    // of garbage would.
    return StoredText(value).value_or(QString()).toStdString();
}

void QSettingsHighlightStore::WriteInteger(std::string_view section, std::string_view name, std::int32_t value)
{
    settings_.setValue(valueKey(section, name), value);
}

void QSettingsHighlightStore::WriteString(std::string_view section, std::string_view name, std::string_view value)
{
    settings_.setValue(valueKey(section, name), toQString(value));
}

int LoadUserHighlight(TTessivoHTML& converter)
{
    // Must outlive the store, which holds only a reference to it.
    const auto settings = OpenUserSettings();
    QSettingsHighlightStore store(*settings);
    return LoadHighlight(store, converter);
}

void SaveUserHighlight(const TTessivoHTML& converter, int speedIndex)
{
    const auto settings = OpenUserSettings();
    QSettingsHighlightStore store(*settings);
    SaveHighlight(store, converter, speedIndex);
    // The QSettings destructor would write too, but could not report a failure.
    FlushSettings(*settings);
}

void LoadSavedScheme(TTessivoHTML& converter)
{
    // The speed index is dropped; an exception from opening the settings reaches the caller.
    LoadUserHighlight(converter);
}
