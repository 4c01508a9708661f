// Addresses: the console's (what the user types to connect), the daemons'
// listen address and the server's station location check. What is accepted
// must carry no control character and must parse again from its own target.

#include "FuzzInput.h"
#include "ListenAddress.h"
#include "RemotingAddress.h"
#include "RequestRules.h"

// Feeds one text to three independent checks. A refusal is a normal outcome as long as it gives a
// reason, and only a broken property aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input input(data, size);
    // The lowest bit of the first byte picks the decoding: 0x01 reads UTF-16, 0x00 reads UTF-8.
    // Empty input yields byte 0 and an empty text, which still goes through every check.
    const bool asUtf16 = input.Byte() & 1;
    const QString text = asUtf16 ? input.Utf16(300) : input.Utf8();

    const Remoting::RemotingAddress address = Remoting::RemotingAddress::Parse(text);
    Fuzz::Require(address.IsValid() == address.GetError().isEmpty(), "valid exactly when there is no error", text);
    if (address.IsValid()) {
        Fuzz::Require(!Fuzz::HasControlChar(address.GetHost()), "console address without control characters", text);
        Fuzz::Require(!address.GetHost().isEmpty(), "console address with a host", text);
        // The second parse is asked with fallback port 1 instead of 47100. If the target had lost
        // its port, the two strings would differ, so equality also proves that the port is written
        // out.
        const QString target = address.GetTarget(47100);
        const Remoting::RemotingAddress again = Remoting::RemotingAddress::Parse(target);
        Fuzz::Require(again.IsValid(), "console target parses again", target);
        Fuzz::Require(again.GetTarget(1) == target, "console target parses to itself", target);
        Fuzz::Require(!address.HasPort() || (address.GetPort() >= 1 && address.GetPort() <= 65535), "port range", text);
    }

    Daemon::ListenAddress listen;
    QString error;
    if (Daemon::ListenAddress::Parse(text, listen, error)) {
        Fuzz::Require(!Fuzz::HasControlChar(text), "listen address without control characters", text);
        // Port 0 is allowed here, unlike for the console address, whose port starts at 1.
        Fuzz::Require(listen.Port() >= 0 && listen.Port() <= 65535, "listen port range", text);
        const std::string target = listen.Target();
        // std::string can hold an embedded NUL, at which a reader of C strings would cut the
        // target short.
        Fuzz::Require(target.find('\0') == std::string::npos, "listen target without NUL", text);
        Daemon::ListenAddress again;
        Fuzz::Require(Daemon::ListenAddress::Parse(QString::fromStdString(target), again, error),
                      "listen target parses again", text);
        // The loopback property must survive the round trip as well as the text.
        Fuzz::Require(again.Target() == target && again.IsLoopback() == listen.IsLoopback(),
                      "listen target parses to itself", text);
    } else {
        Fuzz::Require(!error.isEmpty(), "a refused listen address says why", text);
    }

    // The check receives UTF-8, in which a lone surrogate from the UTF-16 input cannot be
    // represented and is replaced. The control character test below looks at the original text.
    const std::string utf8 = text.toStdString();
    const grpc::Status location = Daemon::RequestRules::CheckLocation(utf8);
    if (location.ok())
        Fuzz::Require(!Fuzz::HasControlChar(text), "station location without control characters", text);
    else
        Fuzz::Require(!location.error_message().empty(), "a refused location says why", text);
    return 0;
}
