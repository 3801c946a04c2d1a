# The Qt headers most of the main program's and the Qt tests' sources include,
# parsed once per precompiled copy rather than once per source: the program's
# library precompiles them for its sources, and the Qt test programs share one
# copy with GoogleTest's header (tests/CMakeLists.txt). Only Core, Gui and
# Widgets, which every Qt target links: a precompiled header is used only where
# the macros it was made with are defined alike.
# Configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to see that each source
# still includes what it uses.
set(PLOTVANE_QT_PRECOMPILED_HEADERS
  <QAction>
  <QApplication>
  <QCheckBox>
  <QComboBox>
  <QDialog>
  <QEvent>
  <QHBoxLayout>
  <QKeyEvent>
  <QLabel>
  <QLineEdit>
  <QMenu>
  <QPointer>
  <QPushButton>
  <QSlider>
  <QString>
  <QStringList>
  <QTextBlock>
  <QTextCursor>
  <QTextDocument>
  <QTextEdit>
  <QTimer>
  <QTreeWidget>
  <QVBoxLayout>
)
