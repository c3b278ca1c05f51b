// The per-user settings store: the one key path, the QSettings that holds it,
// and the highlight store adapter over it.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <QSettings>
#include <QString>
#include <QVariant>

#include "records.h"

// The key of all settings, shared by the highlight settings and the form
// storage. On Windows it is this key of HKEY_CURRENT_USER; elsewhere its last
// two parts name the organisation and the application of the settings file.
inline constexpr std::string_view SettingsKeyPath = "\\SOFTWARE\\Mirtavel\\TessivoHTML";

// "Mirtavel" and "TessivoHTML", taken from SettingsKeyPath.
QString SettingsOrganization();
QString SettingsApplication();

// Opens the current user's store for SettingsKeyPath: on Windows the registry
// key itself, elsewhere the per-user native settings file (no system-wide or
// organisation-wide fallbacks).
std::unique_ptr<QSettings> OpenUserSettings();

// Writes pending changes out; throws std::runtime_error naming the store when
// they cannot be written (the old contents are then kept).
void FlushSettings(QSettings& settings);

// Reading hand-editable values. A settings file keeps an unquoted text with
// commas as a list, which reads back joined with commas; values of other types
// are no text. Booleans are true/false (any case), 1/0, or a stored bool.
std::optional<QString> StoredText(const QVariant& value);
std::optional<bool> StoredBool(const QVariant& value);

// Sections are groups, values are keys inside them; texts cross as UTF-8.
class QSettingsHighlightStore : public HighlightStore {
public:
    explicit QSettingsHighlightStore(QSettings& settings) : settings_(settings) {}

    bool KeyExists(std::string_view section) override;
    std::int32_t ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) override;
    std::string ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) override;
    void WriteInteger(std::string_view section, std::string_view name, std::int32_t value) override;
    void WriteString(std::string_view section, std::string_view name, std::string_view value) override;

private:
    QSettings& settings_;
};

// The window's two highlight steps over the user's store: the load returns the
// speed-setting index to show without applying it (see LoadHighlight); the save
// writes and flushes (throws as FlushSettings).
int LoadUserHighlight(TTessivoHTML& converter);
void SaveUserHighlight(const TTessivoHTML& converter, int speedIndex);

// The user's stored scheme for the command-line converter, read by the same
// load; with nothing stored the converter keeps its own table.
void LoadSavedScheme(TTessivoHTML& converter);
