// The window follows the desktop's light or dark preference: the freedesktop
// portal's colour-scheme setting when a portal answers, with the Fusion
// style's palette (light) or a dark one made for it. Without a portal the
// light palette stays. Changes of the setting apply at once.
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

class QApplication;

class Appearance : public QObject {
    Q_OBJECT

public:
    enum class Scheme { Light, Dark };

    // Sets the Fusion style and the palette of the preference the portal
    // gives now, and follows later changes.
    explicit Appearance(QApplication& app);

    Scheme scheme() const { return scheme_; }
    void apply(Scheme scheme);

private slots:
    // A slot by name: the bus connects signals only that way.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void applyPortalValue(const QVariant& value);

    Scheme scheme_ = Scheme::Light;
};
