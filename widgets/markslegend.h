#pragma once

#include <QLabel>

class QFrame;

/// "What the marks mean", a link in the window's footer: it opens a small
/// panel that shows each mark of the fields as it looks (a sample counter
/// with its badge, or underlined words) with its name and what Save does
/// about it. The panel closes at the next click anywhere, as a menu does.
class MarksLegend final : public QLabel
{
    Q_OBJECT

public:
    explicit MarksLegend(QWidget *parent = nullptr);

    /// The panel, made when first opened; null before.
    QFrame *panel() const { return m_panel; }
    /// Opens the panel above the link.
    void open_panel();

private:
    QFrame *_make_panel();

    QFrame *m_panel = nullptr;
};
