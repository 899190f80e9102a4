#pragma once

#include <QString>
#include <QStringList>

// What the program was asked to do on its command line. It is read before any application
// object exists, so --help and --convert work without a display. Qt's own options (-platform,
// -style …) are recognised only to be left for the application object, which takes them.
struct CommandLine
{
    enum class Mode {
        Windows, // the usual start with the selection screen
        Convert, // --convert OLD --data-dir DIR: no windows
        Import, // --import FILE --ledger NAME: no windows
        Help, // --help / -h
        Invalid, // something we cannot act on: problem says what
    };

    Mode mode = Mode::Windows;
    QString dataDir; // --data-dir as given; empty when not given
    QString convertSource; // --convert
    QString importFile; // --import
    QString ledger; // --ledger
    QString passwordFile; // --password-file
    QString problem; // Mode::Invalid: what is wrong, in words for the user

    // arguments: the whole command line, the program's name first.
    static CommandLine parse(const QStringList &arguments);
    // The options, in words for the user (printed by --help and after a wrong option).
    static QString helpText();
};
