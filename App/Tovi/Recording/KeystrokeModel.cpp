#include "Tovi/Recording/KeystrokeModel.h"

#include "Platform/Async.h"

#include <QPointer>

namespace tovi {

namespace {

QCoro::Task<> hideLater(QPointer<KeystrokeModel> model, std::stop_token stop) {
  const bool elapsed = co_await Async::sleep(KeystrokeModel::hideDelay, stop);
  // A newer key took over this hide, even when its stop came too late to end the sleep.
  if (elapsed && !stop.stop_requested() && model) model->setText(std::nullopt);
}

}  // namespace

KeystrokeModel::~KeystrokeModel() {
  if (hide_) hide_->request_stop();
}

void KeystrokeModel::setText(std::optional<QString> text) {
  if (text == text_) return;
  text_ = std::move(text);
  emit textChanged();
}

void KeystrokeModel::show(const QString& text) {
  setText(text);
  if (hide_) hide_->request_stop();
  hide_.emplace();
  hideLater(this, hide_->get_token());
}

}  // namespace tovi
