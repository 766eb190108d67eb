#include "Tovi/Settings/FlowTokens.h"

#include "Tovi/Common/Preferences.h"
#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Settings/FileNamer.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tovi {

FlowTokens::FlowTokens(Preferences& prefs, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  for (const FileNamer::Token& token : FileNamer::tokens()) {
    auto* button = new QToolButton(this);
    button->setText(token.title);
    button->setObjectName(token.token);
    button->setToolTip(token.token);
    // The mini control size: small text, tight around it.
    button->setFont(FontCatalog::systemFont(9, FontCatalog::Weight::regular));
    // At their natural size unless the window is too narrow for the row: then they give
    // way rather than push the page past the window's edge.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setMinimumWidth(button->fontMetrics().averageCharWidth() * 3);
    connect(button, &QToolButton::clicked, this, [&prefs, token = token.token] {
      prefs.setFileNameTemplate(appended(prefs.fileNameTemplate(), token));
    });
    row->addWidget(button, 0, Qt::AlignVCenter);
    buttons_.push_back(button);
  }
  row->addStretch();
}

QString FlowTokens::appended(const QString& pattern, const QString& token) {
  const bool spaced = pattern.isEmpty() || pattern.endsWith(QLatin1Char(' '));
  return spaced ? pattern + token : pattern + QLatin1Char(' ') + token;
}

}  // namespace tovi
