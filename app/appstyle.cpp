#include "app/appstyle.h"

// Dialogs and message boxes are a shade lighter than the main window so they
// stand out from it. Each mark of a field's counter (see FieldMark) has a rule
// of its own, picked by the counter's "mark" property: its colour and a border
// of its own style, so that no two marks look alike.
const char APP_STYLE[] = R"css(
QWidget {
    background: #1b1b1d;
    color: #f2f2f7;
    font-family: -apple-system, BlinkMacSystemFont, "SF Pro Text", "Segoe UI", sans-serif;
    font-size: 13px;
}
QMainWindow {
    background: #1b1b1d;
}
QPushButton {
    background: #2c2c2e;
    border: 1px solid #3a3a3c;
    border-radius: 10px;
    padding: 7px 14px;
    min-height: 18px;
    color: #f2f2f7;
}
QPushButton#stopButton {
    padding: 0px 10px;
    min-height: 0px;
    border-radius: 8px;
}
QPushButton:hover {
    background: #3a3a3c;
}
QPushButton:pressed {
    background: #46464a;
}
QPushButton:disabled {
    background: #242426;
    border-color: #2c2c2e;
    color: #636366;
}
QLineEdit, QPlainTextEdit {
    background: #2c2c2e;
    border: 1px solid #3a3a3c;
    border-radius: 10px;
    padding: 8px;
    selection-background-color: #8627FF;
}
QLineEdit:disabled, QPlainTextEdit:disabled {
    background: #202022;
    border-color: #2c2c2e;
    color: #636366;
}
QCheckBox {
    background: transparent;
}
QCheckBox::indicator, QHeaderView::indicator {
    width: 14px;
    height: 14px;
    background: #2c2c2e;
    border: 1px solid #8e8e93;
    border-radius: 4px;
}
QCheckBox::indicator:hover {
    border-color: #b48cff;
}
QCheckBox::indicator:checked, QHeaderView::indicator:checked {
    background: #8627FF;
    border-color: #b48cff;
    image: url(:/style/check.png);
}
QTableWidget {
    background: #1f1f22;
    alternate-background-color: #252529;
    border: 1px solid #323236;
    border-radius: 12px;
    gridline-color: #2f2f33;
    selection-background-color: #8627FF;
    selection-color: #ffffff;
}
QHeaderView {
    background: transparent;
}
QHeaderView::section {
    background: #2a2a2d;
    color: #d1d1d6;
    border: none;
    border-bottom: 1px solid #3a3a3c;
    padding: 8px;
}
QTableWidget::item {
    padding: 4px;
}
QTableWidget::item:selected {
    background: #8627FF;
    color: #ffffff;
}
QScrollBar {
    background: transparent;
}
QWidget#qt_scrollarea_vcontainer, QWidget#qt_scrollarea_hcontainer,
QWidget#fieldModeCell, QAbstractScrollArea::corner {
    background: transparent;
}
QScrollBar:vertical {
    width: 12px;
    margin: 6px 2px 6px 0px;
}
QScrollBar:horizontal {
    height: 12px;
    margin: 0px 6px 2px 6px;
}
QScrollBar::handle {
    background: #48484c;
    border-radius: 4px;
    margin: 1px;
}
QScrollBar::handle:vertical {
    min-height: 32px;
}
QScrollBar::handle:horizontal {
    min-width: 32px;
}
QScrollBar::handle:hover, QScrollBar::handle:pressed {
    background: #636366;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0px;
    height: 0px;
    border: none;
    background: none;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}
QLabel {
    color: #d1d1d6;
}
QLabel#counterLabel {
    color: #8e8e93;
    background: #232326;
    border: 1px solid #3a3a3c;
    border-radius: 8px;
    padding-left: 8px;
    padding-right: 8px;
    padding-top: 4px;
    padding-bottom: 4px;
    font-size: 11px;
}
QLabel#counterBadge {
    color: #8e8e93;
    background: #232326;
    border: 1px solid #3a3a3c;
    border-radius: 8px;
    padding: 2px 5px;
    font-size: 11px;
    font-weight: bold;
}
QLabel#counterLabel[mark="full"] {
    color: #f2f2f7;
}
QLabel#counterLabel[mark="fewtags"], QLabel#counterBadge[mark="fewtags"] {
    color: #c7c7cc;
    border: 1px dotted #8e8e93;
}
QLabel#counterLabel[mark="places"], QLabel#counterBadge[mark="places"] {
    color: #64d2ff;
    border: 1px dashed #64d2ff;
}
QLabel#counterLabel[mark="over"], QLabel#counterBadge[mark="over"] {
    color: #ff9f0a;
    border: 1px solid #ff9f0a;
}
QLabel#counterLabel[mark="conflict"], QLabel#counterBadge[mark="conflict"] {
    color: #ff6ad5;
    border: 2px solid #ff6ad5;
}
QLabel#counterLabel[mark="notsaved"], QLabel#counterBadge[mark="notsaved"] {
    color: #ff453a;
    background: #3d1411;
    border: 1px solid #ff453a;
}
QFrame#marksLegend {
    background: #1f1f22;
    border: 1px solid #3a3a3c;
}
QFrame#marksLegend > QLabel {
    background: transparent;
}
QMessageBox, QDialog {
    background: #1f1f22;
}
QMessageBox QLabel, QDialog QLabel {
    background: transparent;
}
)css";
