/*
 * Switches the application between a light and a dark palette as the desktop portal reports its
 * preference over the session bus. The constructor applies light, subscribes to change signals and
 * then reads the present value, in a short blocking call or through an asynchronous watcher. Both
 * kinds of reply and the change slot end in applyPortalValue, which turns the number into a scheme
 * for apply to store and show.
 */
#include "appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString AppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString ColorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one variant (ReadOne) or two (Read).
QVariant Unwrapped(QVariant value)
{
    // Each pass peels one layer, so a variant in a variant holding 1 takes two passes. A value
    // without a wrapper comes back unchanged.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QPalette DarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), disabled(127, 127, 127);
    const QColor highlight(42, 130, 218);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, highlight.lighter(130));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    // These come after the general colours because setColor without a group writes every colour
    // group and would replace the disabled greys.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return p;
}

}  // namespace

Appearance::Appearance(QApplication& app) : QObject(&app)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Every early return below leaves this palette in place. The style is set first because apply
    // takes the light palette from the current style.
    apply(Scheme::Light);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribing before reading means that a change made between the two steps still arrives as a
    // signal.
    bus.connect(PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface,
                                                       QStringLiteral("Read"));
    read << AppearanceGroup << ColorSchemeKey;
    // A portal that runs answers at once; one that would have to be started
    // first must not hold up the window, which changes colour when it answers.
    const auto* names = bus.interface();
    if (names && names->isServiceRegistered(PortalService).value()) {
        // Waits 250 ms at most. A timeout or an error gives another message type, and the light
        // palette stays until a change is signalled.
        const QDBusMessage reply = bus.call(read, QDBus::Block, 250);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            applyPortalValue(reply.arguments().constFirst());
        return;
    }
    // The watcher is a child of this object, which is also the connection's context, so the lambda
    // cannot run after the object is gone.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            applyPortalValue(reply.arguments().constFirst());
        // Deletion is deferred because the watcher is still emitting its signal here.
        call->deleteLater();
    });
}

void Appearance::apply(Scheme scheme)
{
    scheme_ = scheme;
    // The light palette comes from the style, not from the application, whose current palette may
    // be the dark one.
    QApplication::setPalette(scheme == Scheme::Dark ? DarkPalette() : QApplication::style()->standardPalette());
}

void Appearance::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // Other settings are announced by the same signal. Wrapping the value in a QVariant gives it
    // the shape of a reply's argument.
    if (group == AppearanceGroup && key == ColorSchemeKey)
        applyPortalValue(QVariant::fromValue(value));
}

void Appearance::applyPortalValue(const QVariant& value)
{
    // 1 prefers dark, 2 prefers light, 0 has no preference (light).
    bool ok = false;
    // A value that is no number leaves the scheme as it is, while any number but 1 gives light.
    const uint preference = Unwrapped(value).toUInt(&ok);
    if (ok)
        apply(preference == 1 ? Scheme::Dark : Scheme::Light);
}
