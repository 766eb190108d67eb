#include "Tovi/Settings/FlowTokens.h"

#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Settings/FileNamer.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace tovi {

FlowTokens::FlowTokens(QWidget* parent) : QWidget(parent) {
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
    connect(button, &QToolButton::clicked, this, [this, token = token.token] { emit chosen(token); });
    row->addWidget(button, 0, Qt::AlignVCenter);
    buttons_.push_back(button);
  }
  row->addStretch();
}

}  // namespace tovi
