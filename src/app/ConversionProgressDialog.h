#pragma once

#include <QProgressDialog>

// Shown while the old books are converted: modal, with 取消, which stops the conversion
// cleanly (every file stays as it was).
class ConversionProgressDialog : public QProgressDialog
{
    Q_OBJECT
public:
    ConversionProgressDialog();
    // The conversion's progress callback: moves the bar; false once 取消 was chosen.
    bool step(qint64 done, qint64 total);

protected:
    void paintEvent(QPaintEvent *event) override;
};
