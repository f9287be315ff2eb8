// How long the user-interface thread is busy at a stretch while a text file is
// opened and while it is saved.
//
//   ui_latency_bench TEXT OUTPUT-FOLDER [split|single]
//
// Runs the real main and save dialogs (on Qt's offscreen platform when there
// is no display), loads the text file as "打开txt文件" does, saves it, and
// measures the event loop with a 5 ms heartbeat: the longest gap between
// beats is the longest time the window could not answer.

#include "app/VelmoraDlg.h"
#include "convert/SaveAudioDlg.h"
#include "platform/afx/Platform.h"
#include "platform/afx/detail/WindowRecord.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QWidget* Widget(const CWnd& dialog, int id)
{
    HWND control = GetDlgItem(dialog.m_hWnd, id);
    return control ? control->widget.data() : nullptr;
}

// Answers the next file dialog with `path`, from the event loop.
void AnswerFileDialogWith(const QString& path)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    poll->start(5);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: ui_latency_bench TEXT OUTPUT-FOLDER [split|single]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    // The file dialogs take absolute paths.
    const QString text = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const bool single = argc > 3 && std::string(argv[3]) == "single";
    afx::Platform platform(argc, argv);

    CVelmoraDlg main;
    qint64 longestGap = 0;
    qint64 saveMs = 0;
    qint64 openGap = 0;
    qint64 openMs = 0;
    QTimer::singleShot(0, [&] {
        // Load the novel as the open button does, with the heartbeat going from
        // the moment the file dialog is answered until the text is in the editor.
        {
            QElapsedTimer clock;
            QElapsedTimer beat;
            QTimer heartbeat;
            heartbeat.setInterval(5);
            QObject::connect(&heartbeat, &QTimer::timeout, [&] { openGap = std::max(openGap, beat.restart()); });
            auto* poll = new QTimer;
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    poll->stop();
                    poll->deleteLater();
                    dialog->selectFile(text);
                    clock.start();
                    beat.start();
                    heartbeat.start();
                    static_cast<QDialog*>(dialog)->accept();
                }
            });
            poll->start(5);
            static_cast<QAbstractButton*>(Widget(main, IDC_OPEN_TXT))->click();
            // The last stretch up to the click's return counts too.
            openGap = std::max(openGap, beat.restart());
            heartbeat.stop();
            openMs = clock.elapsed();
            std::printf("open: %.2f s, %d characters in the editor; longest time the window did not answer: %lld ms\n",
                        openMs / 1000.0, main.m_strText.GetLength(), static_cast<long long>(openGap));
            std::fflush(stdout);
            if (std::getenv("TEMBRIX_BENCH_OPEN_ONLY")) {
                main.EndDialog(IDOK);
                return;
            }
        }

        CSaveAudioDlg save;
        QTimer::singleShot(0, [&] {
            static_cast<QCheckBox*>(Widget(save, IDC_NO_SPLIT))->setChecked(single);
            QElapsedTimer clock;
            QElapsedTimer beat;
            QTimer heartbeat;
            heartbeat.setInterval(5);
            QObject::connect(&heartbeat, &QTimer::timeout, [&] {
                longestGap = std::max(longestGap, beat.restart());
            });
            auto* saveButton = static_cast<QAbstractButton*>(Widget(save, IDOK));
            AnswerFileDialogWith(output);
            clock.start();
            beat.start();
            heartbeat.start();
            saveButton->click();
            while (!(saveButton->text() == QStringLiteral("重新保存") && saveButton->isEnabled()))
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the heartbeat wakes it
            heartbeat.stop();
            saveMs = clock.elapsed();
            save.EndDialog(IDOK);
        });
        save.DoModal();
        main.EndDialog(IDOK);
    });
    main.DoModal();
    std::printf("save (%s): %.1f s; longest time the window did not answer: %lld ms\n", single ? "one file" : "split at 1500",
                saveMs / 1000.0, static_cast<long long>(longestGap));
    return 0;
}
