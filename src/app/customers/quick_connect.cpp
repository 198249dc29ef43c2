#include "app/customers/quick_connect.h"

#include "app/common/accessible_names.h"
#include "app/common/qt_text.h"
#include "core/constants.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

QuickConnect::QuickConnect(QWidget* parent) : QWidget(parent) {
    setObjectName("quickConnect");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button = new QPushButton(QStringLiteral("Verbinden mit …"));
    button->setObjectName("quickConnectBtn");
    connect(button, &QPushButton::clicked, this, &QuickConnect::start);
    kind = new QComboBox;
    app::name_combo(kind, QStringLiteral("Verbindungsart"));
    layout->addWidget(button, 1);
    layout->addWidget(kind);
    hide();
}

void QuickConnect::offer(const QString& typed) {
    const QString kept = target_ ? kind->currentData().toString() : QString();
    const std::optional<QString> kept_for =
        target_ ? std::optional(to_qstring(target_->address)) : std::nullopt;
    target_ = typed.isEmpty() ? std::nullopt : connectors::quick_target(to_utf8(typed));
    if (!target_) {
        hide();
        return;
    }
    const QString address = to_qstring(target_->address);
    button->setText(QStringLiteral("Verbinden mit %1").arg(address));
    kind->clear();
    for (const std::string_view key : target_->kinds) {
        kind->addItem(to_qstring(constants::type_label(key)), to_qstring(key));
    }
    if (kept_for == address) {
        kind->setCurrentIndex(std::max(0, kind->findData(kept)));
    }
    // A web address has one kind only: nothing to choose.
    kind->setVisible(kind->count() > 1);
    show();
}

bool QuickConnect::offered() const {
    return target_.has_value();
}

void QuickConnect::start() {
    if (target_) {
        emit connect_requested(kind->currentData().toString(), to_qstring(target_->address));
    }
}
