// The settings page: the paths of the remote-support programs, the takeover of the old
// database, customer CSV import and export, and the backups.
#pragma once

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class MainWindow;
class QCheckBox;
class QLineEdit;
class QPushButton;

class SettingsPage : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPage(MainWindow* window);

    void import_legacy();
    void import_csv();
    void export_csv();
    void backup_now();
    void restore();

    // The path field of each program-based kind, by connection-type key, in row order.
    std::vector<std::pair<std::string, QLineEdit*>> path_edits;
    QPushButton* imp_btn = nullptr;
    QPushButton* exp_btn = nullptr;
    QCheckBox* auto_backup = nullptr;

private:
    QWidget* _programs_group();
    QWidget* _data_group();
    void _save_paths();
    void _browse(const std::string& kind, QLineEdit* edit);
    void _toggle_backup(bool on);
    void _open_data_dir();
    // Rebuilds the customers page after a bulk change of customers.
    void _reload_customers();

    MainWindow* main;
};
