// The settings page: the paths of the remote-support programs, the takeover of the old
// database, customer CSV import and export, the backups, the billing rules, and team mode.
#pragma once

#include <QWidget>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GlobalHotkey;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QSpinBox;
class QPushButton;
class SessionTimerBar;

class SettingsPage : public QWidget {
    Q_OBJECT

public:
    // The timer bar's session is ended before a restore replaces the data it lives in.
    SettingsPage(SessionTimerBar& sessions, GlobalHotkey& hotkey, QWidget* parent = nullptr);

    void import_legacy();
    // A file in the customer CSV's own layout is imported as always; any other goes through
    // the preview, after a backup.
    void import_csv();
    void export_csv();
    // Every field of customers and connections but the passwords.
    void export_all();
    void backup_now();
    void restore();

    // The path field of each program-based kind, by connection-type key, in row order.
    std::vector<std::pair<std::string, QLineEdit*>> path_edits;
    // In the same order: the note beside each field on what is wrong with its path, and the
    // line under the rows that says what connecting starts.
    std::vector<QLabel*> path_notes;
    std::vector<QLabel*> started_programs;
    QPushButton* imp_btn = nullptr;
    QPushButton* exp_btn = nullptr;
    QPushButton* exp_all_btn = nullptr;
    QCheckBox* auto_backup = nullptr;
    // The folder the backups go to; empty: "Backups" in the data folder.
    QLineEdit* backup_folder = nullptr;
    // The billing section.
    QLineEdit* hourly_rate = nullptr;
    QLineEdit* currency = nullptr;
    QComboBox* billing_step = nullptr;
    QSpinBox* billing_minimum = nullptr;
    // The pause up to which one customer's sessions are one call; 0: off.
    QSpinBox* call_gap = nullptr;
    QSpinBox* long_running = nullptr;
    // Whether a running session shows above other programs while the window is behind them.
    QCheckBox* session_on_top = nullptr;

signals:
    // A short message for the status bar.
    void notice(const QString& text);
    // Many customers changed at once: after an import, a takeover or a restore, also one that
    // stopped part-way.
    void customers_changed();

private:
    std::filesystem::path _backup_now_into(const std::filesystem::path& folder);
    QWidget* _programs_group();
    QWidget* _data_group();
    QWidget* _billing_group();
    void _import_own_layout(const QString& path);
    void _import_with_preview(const QString& path, std::string bytes);
    void _save_rate();
    void _save_currency();
    void _save_number(std::string_view key, int value);
    void _save_paths();
    void _browse(const std::string& kind, QLineEdit* edit);
    // Marks the row's path when it names no program and shows what connecting starts. A network
    // path, which could hold up every key, is judged only when the field is left.
    void _show_path_state(size_t row, bool typing);
    void _toggle_backup(bool on);
    QLayout* _backup_folder_row();
    void _choose_backup_folder();
    void _save_backup_folder();
    void _open_data_dir();

    SessionTimerBar& sessions_;
};
