#pragma once
// The scale indicator's line on Qt: a serial port (Qt Serial Port) or a TCP
// connection ("tcp://HOST:PORT"), read beside the window, never blocking it. A line
// that fails or goes silent shows as no connection within 2 s; it is opened again
// every second until the port is back.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "scale/decoder.h"
#include "scale/source.h"

class QSerialPort;
class QTcpSocket;
class QIODevice;

class ScaleLink final : public QObject, public ScaleSource {
public:
    static constexpr int kRetryMs = 1000;        // a closed line is opened again after this
    static constexpr int kSilenceMs = 1500;      // no reading for this long: no connection
    static constexpr int kWatchMs = 250;         // how often silence is looked for
    static constexpr int kPollMs = 100;          // requests to a request-and-answer indicator
    static constexpr int kSearchPollMs = 500;    // requests while auto has recognised nothing
    static constexpr int kConnectTimeoutMs = 3000;

    explicit ScaleLink(QObject* parent = nullptr);
    ~ScaleLink() override;

    // Closes the line and opens it with these settings (nothing more for no port).
    void Configure(const ScaleSettings& settings);

    // ScaleSource
    const ScaleSettings& Settings() const override { return settings_; }
    ScaleReading Current() const override { return current_; }
    bool Connected() const override;
    std::int64_t NowMs() const override { return clock_.elapsed(); }

    bool LineOpen() const { return open_; }
    ScaleProtocol Recognized() const { return decoder_.Recognized(); }
    // Why the line is not open: the system's text of the last failure (empty while open).
    const QString& LastError() const { return error_; }
    // Bytes read since the line was configured.
    qint64 BytesRead() const { return bytesRead_; }

private:
    void Open();
    void OpenSerial();
    void OpenTcp();
    void Close();
    // The line failed: closed, shown, and opened again later.
    void Drop(const QString& error);
    void OnReadable();
    void LookForSilence();
    void Poll();
    void NotifyIfChanged(bool always);

    ScaleSettings settings_;
    ScaleDecoder decoder_;
    QSerialPort* serial_ = nullptr;
    QTcpSocket* tcp_ = nullptr;
    QIODevice* device_ = nullptr;  // the open one of the two
    bool open_ = false;
    QString error_;
    ScaleReading current_;
    QElapsedTimer clock_;
    QTimer retry_, watch_, poll_, connectTimeout_;
    qint64 bytesRead_ = 0;
    // What the watchers last saw.
    ScaleVerdict shownVerdict_ = ScaleVerdict::NoLink;
    bool shownOpen_ = false;
};
