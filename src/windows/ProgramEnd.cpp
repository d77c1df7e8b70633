// The end of the program: what is saved, what goes to a rescue copy, and what stops.
#include "windows/ProgramEnd.h"

#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "platform/StateFolder.h"
#include "reminder/ReminderEngine.h"
#include "schedule/RescueCopy.h"
#include "schedule/ScheduleStore.h"
#include "schedule/SettingsFile.h"
#include "windows/MainWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

ProgramEnd::ProgramEnd(Forms& forms, Services& services) : m_forms(forms), m_services(services) {}

void ProgramEnd::watch(TForm1& main, ReminderEngine& engine) {
    m_engine = &engine;
    connect(&main, &TForm1::exitChosen, this, &ProgramEnd::exit);
}

void ProgramEnd::exit() {
    TForm1* main = m_forms.Form1;
    if (m_ended || !main)
        return;
    try {
        main->SaveIniFile();
    } catch (const SettingsWriteError& e) {
        m_services.dialogs.error(main, e.message());
        return;
    }
    end(0);
}

bool ProgramEnd::commitSession(const std::function<bool()>& mayShowError) {
    TForm1* main = m_forms.Form1;
    if (m_ended || !main)
        return true;
    try {
        main->SaveIniFile();
    } catch (const SettingsWriteError& e) {
        if (!mayShowError || mayShowError()) {
            m_services.dialogs.error(main, e.message());
        } else {
            // No leave to ask the user during the request: say it once the request is
            // answered, as the program may well go on (a checkpoint, a cancelled logout).
            std::fprintf(stderr, "tivoket: %s\n", e.message().toLocal8Bit().constData());
            QTimer::singleShot(0, main, [this, main, message = e.message()] {
                if (!m_ended)
                    m_services.dialogs.error(main, message);
            });
        }
        return false;
    }
    return true;
}

int ProgramEnd::endSession() {
    if (m_ended)
        return 0;
    if (m_forms.Form1 && !m_forms.Form1->fileCurrent())
        return terminate();
    end(0);
    return 0;
}

int ProgramEnd::terminate() {
    if (m_ended)
        return 0;
    TForm1* main = m_forms.Form1;
    int code = 0;
    if (main) {
        try {
            main->SaveIniFile();
        } catch (const SettingsWriteError& e) {
            // Nobody is left to answer a message box: keep the edits where the user can find them.
            code = 1;
            std::fprintf(stderr, "tivoket: %s\n", e.message().toLocal8Bit().constData());
            QString problem;
            const QString folder = StateFolder::ensure(&problem);
            const QString copy = folder.isEmpty()
                                     ? QString()
                                     : RescueCopy::write(folder, m_services.settings.path(),
                                                         m_services.settings.contentWith(
                                                             scheduleBatch(main->pos(), main->schedule())),
                                                         m_services.clock.now(), &problem);
            if (copy.isEmpty())
                std::fprintf(stderr, "tivoket: no rescue copy could be written (%s): the changes are lost\n",
                             problem.toLocal8Bit().constData());
            else
                std::fprintf(stderr, "tivoket: the settings were written to %s instead\n",
                             QFile::encodeName(copy).constData());
        }
    }
    end(code);
    return code;
}

void ProgramEnd::sessionOver() {
    if (m_ended)
        return;
    endSession();
    QCoreApplication::exit(m_code);
}

void ProgramEnd::signalled(bool sessionEndSaved) {
    if (!m_ended) {
        if (sessionEndSaved)
            endSession();
        else
            terminate();
    }
    // exit(), not quit(): quit() does nothing outside exec(), as in a modal box shown while the
    // windows are made; exit() ends every running loop.
    QCoreApplication::exit(m_code);
}

void ProgramEnd::end(int code) {
    m_ended = true;
    m_code = code;
    if (m_engine)
        m_engine->stop();
    if (TForm1* main = m_forms.Form1)
        main->closeForGood();
    Q_EMIT ended();
}
