// What start-up wires around the main window, on the fakes: the reminder engine with the popup
// and the desktop's notice as its displays, and the end of the program.
#pragma once

#include "Fakes.h"

#include "reminder/NoticeDisplay.h"
#include "reminder/ReminderEngine.h"
#include "windows/Forms.h"
#include "windows/MainWindow.h"
#include "windows/PopupDisplay.h"
#include "windows/ProgramEnd.h"

// Made after the main window (whose schedule the engine checks); the first check is armed.
struct ProgramParts {
    ProgramParts(Forms& forms, FakeServices& fs, TForm1& main)
        : engine(main.schedule(), fs.services.settings, fs.clock, fs.wake), popup(engine, forms),
          notice(engine, fs.notices), end(forms, fs.services) {
        QObject::connect(&engine, &ReminderEngine::checked, &main, &TForm1::reminderChecked);
        end.watch(main, engine);
        engine.start();
    }

    ReminderEngine engine;
    PopupDisplay popup;
    NoticeDisplay notice;
    ProgramEnd end;
};
