/*
 * Builds the about dialog, along with the helpers that turn configured web addresses into labels
 * and browser launches. showAbout gathers the version, build number and website for the current
 * language, then hands them to showAboutGame, which stacks centred labels under the circular icon
 * and waits for the dialog to end. The website action made by showAbout and the two credit links
 * all go through openLink, which checks an address before the platform sees it. Addresses are
 * displayed without their scheme but opened with it.
 */
#include "kit/about.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "build_config.h"
#include "core/table_strings.h"
#include "core/texts.h"
#include "kit/buttons.h"
#include "kit/dialogs.h"
#include "kit/game_skin.h"

namespace tolvan {

QString withoutWebScheme(const QString& address) {
  for (const char* scheme : {"https://", "http://"}) {
    if (address.startsWith(QLatin1String(scheme))) return address.mid(int(std::strlen(scheme)));
  }
  return address;
}

void openLink(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // Only web pages: the addresses are settings, and a link is no way to start a program.
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http") || url.host().isEmpty()) return;
  QDesktopServices::openUrl(url);
}

// Expects the bare language code: "ru_RU" would get the main page, so showAbout cuts the locale
// name first.
QString websiteFor(const QString& languageCode) {
  return QString::fromUtf8(languageCode == "ru" ? build::kWebsiteRuUrl : build::kWebsiteUrl);
}

namespace {

// The icon clipped to a circle over its green disc, with an accent ring.
QPixmap circleIcon(const QPixmap& icon, int size, const QColor& ring, double dpr) {
  // The pixmap is sized in device pixels while the painter works in logical ones: size 96 at ratio
  // 1.5 makes a 144 pixel bitmap still drawn as 0 … 96.
  QPixmap out(int(size * dpr), int(size * dpr));
  out.setDevicePixelRatio(dpr);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  // Inset by 1, half the ring's pen width, so the ring drawn on the same ellipse stays inside the
  // bitmap.
  circle.addEllipse(QRectF(1, 1, size - 2, size - 2));
  p.setClipPath(circle);
  // The disc shows through transparent parts of the icon, and stands alone when the icon is null.
  p.fillRect(QRectF(0, 0, size, size), QColor(0x5A8370));
  if (!icon.isNull()) p.drawPixmap(QRectF(0, 0, size, size), icon, icon.rect());
  // The ring straddles the clip path, so its outer half would be cut off if clipping stayed on.
  p.setClipping(false);
  p.setPen(QPen(ring, 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  return out;
}

QLabel* line(const QString& text, const QFont& font, const QColor& color) {
  auto* l = new QLabel(text);
  l->setFont(font);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  l->setStyleSheet(QString("color: %1;").arg(color.name()));
  return l;
}

// The "#" target leads nowhere; it only makes the label emit linkActivated, and action does the
// work. The text is escaped so that characters such as & or < show as themselves.
QLabel* link(const QString& text, const QFont& font, const QColor& color, std::function<void()> action) {
  auto* l = line(QString("<a href=\"#\" style=\"color:%1; text-decoration:none;\">%2</a>")
                     .arg(color.name(), text.toHtmlEscaped()),
                 font, color);
  l->setTextFormat(Qt::RichText);
  l->setWordWrap(false);
  l->setCursor(Qt::PointingHandCursor);
  QObject::connect(l, &QLabel::linkActivated, l, [action = std::move(action)] { action(); });
  return l;
}

}  // namespace

Task<void> showAboutGame(QWidget* context, QPixmap icon, QString appName, std::function<void()> websiteAction,
                         QString versionLine, QString websiteLabel) {
  const GameSkin& skin = GameSkin::of(context);
  const S s = S::of();
  // The builder can capture by reference because the icon, texts and website action are by-value
  // parameters: they live in the coroutine's frame, which stays alive across the co_await below.
  Task<std::optional<int>> dialog = showSkinnedDialog(context, [&](DialogCloser close) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* picture = new QLabel;
    picture->setPixmap(circleIcon(icon, 96, skin.accent, context->devicePixelRatioF()));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture);
    column->addSpacing(6);
    column->addWidget(line(appName, skin.title(21, QFont::Black), skin.accent));
    column->addWidget(line(s.localeName().startsWith("ru") ? QString("Карточная игра на троих — сделано с любовью к столу")
                                                           : QString("A card game for three, made with love for the table"),
                           skin.body(15, QFont::DemiBold), skin.textColor));
    column->addWidget(line(versionLine, skin.body(14), skin.mutedColor));
    column->addWidget(link(websiteLabel, skin.body(15, QFont::Bold), skin.accent, websiteAction));
    column->addSpacing(8);
    column->addWidget(line(s.aboutIconModel(QString::fromUtf8(build::kIconModelTitle),
                                            QString::fromUtf8(build::kIconModelAuthor)),
                           skin.body(12), skin.mutedColor));
    auto* credits = new QHBoxLayout;
    // No spacing here, as the separator label brings its own blanks; the stretches at both ends
    // centre the row.
    credits->setSpacing(0);
    credits->addStretch();
    // Copied into the click handler, since this local is gone once the builder returns and a click
    // comes later.
    const QString modelUrl = QString::fromUtf8(build::kIconModelUrl);
    credits->addWidget(link(withoutWebScheme(modelUrl), skin.body(12), skin.accent, [modelUrl] { openLink(modelUrl); }));
    credits->addWidget(line("  ·  ", skin.body(12), skin.mutedColor));
    const QString licence = QString::fromUtf8(build::kLicenceUrl);
    credits->addWidget(link("CC BY 4.0", skin.body(12), skin.accent, [licence] { openLink(licence); }));
    credits->addStretch();
    column->addLayout(credits);
    auto* ok = new PillButton(tr8(TableStrings::of().gotIt), [close] { close(1); });
    return new DialogPanel(QString(), content, {ok});
  });
  // The dialog's result is dropped, so the caller learns only that it has ended, not how.
  co_await std::move(dialog);
}

Task<void> showAbout(QWidget* context) {
  const S s = S::of();
  const QString version = QString::fromUtf8(build::kVersionName);
  const QString buildNumber = QString::fromUtf8(build::kBuildNumber);
  // Keeps the part before the first underscore: "ru_RU" becomes "ru".
  const QString website = websiteFor(s.localeName().section('_', 0, 0));
  // A named task: GCC 12 mishandles temporaries inside co_await (see Task).
  Task<void> about = showAboutGame(context, QPixmap(":/assets/icon/tolvan_icon_foreground.png"), s.aboutAppName(),
                                   [website] { openLink(website); },
                                   s.aboutVersion(version + " (" + buildNumber + ")"), withoutWebScheme(website));
  co_await std::move(about);
}

}  // namespace tolvan
