#pragma once

#include "convert/JetConversion.h"

#include <QString>

class Prompts;

// Books of the old Windows program found at start: before the selection screen shows, a
// conversion stopped half-way is finished, and an old CDB.dat is converted in place if the user
// agrees. The caller holds the data folder's lock and has not opened the database yet.
class StartupConversion
{
public:
    enum class Outcome {
        Open, // go on to the selection screen (nothing to convert, or converted)
        Declined, // the user kept the old file: the program ends, every file as it was
        Failed, // refused or failed: the program ends, every file as it was
    };

    StartupConversion(const QString &dataDir, Prompts &prompts);

    // Stands in for the progress dialog (tests); returning false cancels the conversion.
    JetConversion::Progress progress;

    Outcome run();

private:
    Outcome convert();

    QString m_dataDir;
    Prompts &m_prompts;
};
