// The pieces of the online screen's lobby and game view: the table code in
// large letters that copies itself when tapped, one row per seat, and the
// banner shown while the connection is being restored.
#pragma once

#include <functional>

#include <QWidget>

namespace tolvan {

class Spinner;

class RoomCode : public QWidget {
  Q_OBJECT
 public:
  RoomCode(QString code, std::function<void()> onCopy, QWidget* parent = nullptr);
  const QString& code() const { return _code; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QFont _font() const;
  QString _code;
  std::function<void()> _onCopy;
};

struct SeatRowData {
  int serverSeat = 0;
  QString name;  // with " (you)" on the user's own row
  bool computer = false;
  bool host = false;
  bool you = false;
};

class SeatRow : public QWidget {
  Q_OBJECT
 public:
  explicit SeatRow(SeatRowData data, QWidget* parent = nullptr);
  const SeatRowData& data() const { return _data; }
  QSize sizeHint() const override { return {300, 52}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SeatRowData _data;
};

// A dark rounded pill with a small spinner and one line of text.
class ReconnectingBanner : public QWidget {
  Q_OBJECT
 public:
  explicit ReconnectingBanner(QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return _text; }
  // Without the spinner the pill only says something.
  void setSpinning(bool spinning);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _textLeft() const;
  QString _text;
  Spinner* _spinner;
  bool _spinning = true;
};

}  // namespace tolvan
