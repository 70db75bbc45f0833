/*
 * Runs the line to the indicator entirely from Qt events. Configure stores the settings and calls
 * Open, which starts either a serial port or a TCP connect; once that succeeds, device_ points to
 * the open one, and OnReadable and Poll no longer care which it is. Bytes go through the decoder
 * and the newest reading becomes current_. A failed open, a device error or a timeout ends in
 * Drop, which closes the line and arms retry_ to call Open again. NotifyIfChanged decides whether
 * the watchers are told.
 */
#include "qt/scale_link_qt.h"

#include <QSerialPort>
#include <QTcpSocket>

namespace {

QSerialPort::Parity ParityOf(char parity) {
    switch (parity) {
    case 'E': return QSerialPort::EvenParity;
    case 'O': return QSerialPort::OddParity;
    case 'M': return QSerialPort::MarkParity;
    case 'S': return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

constexpr char kRequest[] = "SI\r\n";

}  // namespace

ScaleLink::ScaleLink(QObject* parent) : QObject(parent) {
    clock_.start();
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] { Open(); });
    watch_.setInterval(kWatchMs);
    connect(&watch_, &QTimer::timeout, this, [this] { LookForSilence(); });
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    connectTimeout_.setSingleShot(true);
    connect(&connectTimeout_, &QTimer::timeout, this,
            [this] { Drop(QStringLiteral("connection timed out")); });
}

ScaleLink::~ScaleLink() { Close(); }

// The old line is closed before anything is replaced, and retry_ is stopped here because Close
// leaves it running; a leftover retry would otherwise fire under the new settings. Unusable
// settings leave the line closed with no timer running, yet the watchers are still told.
void ScaleLink::Configure(const ScaleSettings& settings) {
    Close();
    retry_.stop();
    watch_.stop();
    settings_ = settings;
    decoder_ = ScaleDecoder(settings.protocol);
    current_ = ScaleReading{};
    bytesRead_ = 0;
    error_.clear();
    if (settings_.Configured() && ScaleSettingsProblem(settings_).empty()) {
        watch_.start();
        Open();
    }
    NotifyIfChanged(true);
}

bool ScaleLink::Connected() const {
    // A reading taken at 10000 ms still counts at 11500 and no longer at 11501, even though the
    // port itself stays open.
    return open_ && current_.valid && NowMs() - current_.timeMs <= kSilenceMs;
}

void ScaleLink::Open() {
    if (open_ || !settings_.Configured()) return;
    decoder_.Reset();
    if (IsTcpPort(settings_.port)) OpenTcp();
    else OpenSerial();
}

void ScaleLink::OpenSerial() {
    SerialFrame frame;
    ParseSerialFrame(settings_.frame, frame);
    if (serial_ == nullptr) {
        serial_ = new QSerialPort(this);
        connect(serial_, &QSerialPort::readyRead, this, [this] { OnReadable(); });
        connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            // A failing open() also raises this signal; open_ is still false then, so only the
            // return value below leads to Drop and the failure is handled once.
            if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && open_) Drop(serial_->errorString());
        });
    }
    serial_->setPortName(QString::fromLocal8Bit(settings_.port.c_str()));
    // Set before the port opens: open applies them together (one by one on an open
    // pseudo-terminal, a 7-bit frame is refused half-way).
    serial_->setBaudRate(static_cast<qint32>(settings_.baud));
    serial_->setDataBits(static_cast<QSerialPort::DataBits>(frame.dataBits));
    serial_->setParity(ParityOf(frame.parity));
    serial_->setStopBits(frame.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    serial_->setFlowControl(QSerialPort::NoFlowControl);
    if (!serial_->open(QIODevice::ReadWrite)) {
        Drop(serial_->errorString());
        return;
    }
    device_ = serial_;
    open_ = true;
    error_.clear();
    poll_.start(settings_.protocol == ScaleProtocol::Request ? kPollMs : kSearchPollMs);
    NotifyIfChanged(true);
}

void ScaleLink::OpenTcp() {
    TcpAddress address;
    if (!ParseTcpAddress(settings_.port, address)) return;
    if (tcp_ == nullptr) {
        tcp_ = new QTcpSocket(this);
        connect(tcp_, &QTcpSocket::readyRead, this, [this] { OnReadable(); });
        connect(tcp_, &QTcpSocket::connected, this, [this] {
            connectTimeout_.stop();
            device_ = tcp_;
            open_ = true;
            error_.clear();
            poll_.start(settings_.protocol == ScaleProtocol::Request ? kPollMs : kSearchPollMs);
            NotifyIfChanged(true);
        });
        connect(tcp_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            Drop(tcp_->errorString());
        });
    }
    // connectToHost returns at once; open_ stays false until the connected signal, and
    // connectTimeout_ bounds the wait for it.
    connectTimeout_.start(kConnectTimeoutMs);
    tcp_->connectToHost(QString::fromStdString(address.host), address.port);
}

void ScaleLink::Close() {
    poll_.stop();
    connectTimeout_.stop();
    open_ = false;
    device_ = nullptr;
    if (serial_ != nullptr && serial_->isOpen()) serial_->close();
    if (tcp_ != nullptr) {
        // No signal of the socket's own going reaches Drop.
        const QSignalBlocker quiet(tcp_);
        tcp_->abort();
    }
}

void ScaleLink::Drop(const QString& error) {
    Close();
    error_ = error;
    NotifyIfChanged(true);
    if (settings_.Configured()) retry_.start(kRetryMs);
}

void ScaleLink::OnReadable() {
    if (device_ == nullptr) return;
    const QByteArray bytes = device_->readAll();
    if (bytes.isEmpty()) return;
    bytesRead_ += bytes.size();
    const std::vector<ScaleReading> readings =
        decoder_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), NowMs());
    if (readings.empty()) return;
    const ScaleReading& r = readings.back();
    // A reading the line would show alike is not told: the watchdog sees it go stale.
    const bool same = current_.valid && r.kg == current_.kg && r.stable == current_.stable &&
                      r.overload == current_.overload && r.net == current_.net;
    // Stored even when nothing visible changed, since its timeMs is what keeps Connected true.
    current_ = r;
    if (decoder_.Recognized() == ScaleProtocol::Request) {
        // start() begins the interval anew, so it is called only to leave the slower search pace;
        // calling it for every answer would keep putting off the next request.
        if (poll_.interval() != kPollMs) poll_.start(kPollMs);
    } else if (decoder_.Recognized() != ScaleProtocol::Auto) {
        poll_.stop();  // it sends by itself
    }
    NotifyIfChanged(!same);
}

void ScaleLink::Poll() {
    // The array ends in a zero byte that must not be sent: sizeof is 5, so 4 bytes go out.
    if (open_ && device_ != nullptr) device_->write(kRequest, sizeof kRequest - 1);
}

// Silence raises no event of its own, so a timer asks again every 250 ms: with the 1500 ms limit a
// dead line is noticed after about 1750 ms.
void ScaleLink::LookForSilence() { NotifyIfChanged(false); }

void ScaleLink::NotifyIfChanged(bool always) {
    const ScaleVerdict verdict = JudgeNow(*this);
    if (!always && verdict == shownVerdict_ && open_ == shownOpen_) return;
    shownVerdict_ = verdict;
    shownOpen_ = open_;
    NotifyWatchers();
}
