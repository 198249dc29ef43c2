// The offer under the customer search to connect at once to a typed remote-support ID, host
// name or address that no customer matches: "Verbinden mit …" and the kind, the likeliest first.
#pragma once

#include "core/connectors/quick_target.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QPushButton;

class QuickConnect : public QWidget {
    Q_OBJECT

public:
    explicit QuickConnect(QWidget* parent = nullptr);

    // Offers the typed text when it looks like an ID or address that some kind takes as it is;
    // hides the offer otherwise. A kind chosen for the same text stays chosen.
    void offer(const QString& typed);
    bool offered() const;
    // Asks for the offered connection with the chosen kind.
    void start();

    QPushButton* button = nullptr;
    QComboBox* kind = nullptr;

signals:
    void connect_requested(const QString& kind, const QString& address);

private:
    std::optional<connectors::QuickTarget> target_;
};
