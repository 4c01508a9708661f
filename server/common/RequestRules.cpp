/*
 * Checks the fields of gRPC requests and turns a bad one into a status the client can read. The
 * checks build on each other: CheckName on CheckText, CheckSubmit and CheckStationSettings on the
 * checks of single fields, and they stop at the first failure. Failures are made by Fail, which
 * escapes and shortens the message. Text lengths count characters, where a surrogate pair is one.
 * Apart from one compiled pattern nothing is kept between calls.
 */
#include "RequestRules.h"

#include "OutsideText.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>

namespace Daemon {

grpc::Status RequestRules::Fail(grpc::StatusCode code, const QString& message)
{
    // A message may quote what the client sent; gRPC carries it in a header
    // (8 KB at most), and a longer one would turn the answer into a broken call.
    // What it quotes shows control characters escaped.
    constexpr int MaxMessageChars = 1000;
    // Escaped before it is measured, because escaping lengthens the text: one control byte can
    // become four characters, as in \x1b.
    const QString text = OutsideText::Escaped(message);
    // At four bytes a character, 1000 characters and the dots make at most 4003 bytes, well within
    // the header.
    return grpc::Status(code, CharCount(text) > MaxMessageChars
                                  ? (LeftChars(text, MaxMessageChars) + QStringLiteral("...")).toStdString()
                                  : text.toStdString());
}

qsizetype RequestRules::CharCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate right after a high one belongs to the character already counted, so a
        // letter and an emoji, three units, count as 2. A lone surrogate counts as one.
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
            ++count;
    }
    return count;
}

QString RequestRules::LeftChars(const QString& text, qsizetype maxChars)
{
    qsizetype chars = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        // The limit is tested when the next character begins, so the cut never falls inside a
        // pair. For "abc" and 2, chars is 0, 1 and 2 at the three letters, and the third returns
        // "ab".
        if (chars++ == maxChars)
            return text.left(i);
    }
    return text;
}

grpc::Status RequestRules::CheckId(const std::string& id, const char* what)
{
    // Ids are raw bytes: any content of the right length passes.
    if (id.size() != IdLength)
        return Fail(grpc::StatusCode::INVALID_ARGUMENT, QStringLiteral("The %1 id must have %2 bytes, not %3")
                                                            .arg(QLatin1String(what))
                                                            .arg(IdLength)
                                                            .arg(id.size()));
    return grpc::Status::OK;
}

// Judges the length and, if required, that there is text; an empty optional text passes. With
// maxChars 100, 401 bytes are refused undecoded, while 300 bytes are decoded and counted.
grpc::Status RequestRules::CheckText(const std::string& text, const char* what, int maxChars, bool required)
{
    if (required && text.empty())
        return Fail(grpc::StatusCode::INVALID_ARGUMENT,
                    QStringLiteral("The %1 must not be empty").arg(QLatin1String(what)));
    // Measured in bytes first so that a huge string costs no decoding.
    // A character is at most four bytes of UTF-8.
    if (text.size() > static_cast<size_t>(maxChars) * 4 || CharCount(QString::fromStdString(text)) > maxChars)
        return Fail(grpc::StatusCode::INVALID_ARGUMENT,
                    QStringLiteral("The %1 is longer than %2 characters").arg(QLatin1String(what)).arg(maxChars));
    return grpc::Status::OK;
}

grpc::Status RequestRules::CheckName(const std::string& text, const char* what, bool required)
{
    grpc::Status status = CheckText(text, what, MaxNameLength, required);
    // Runs only after the length test, so the name quoted in the message is bounded. The
    // two-argument arg fills both markers in one pass, so a "%1" or "%2" within the name stays as
    // it is.
    if (status.ok() && !OutsideText::IsClean(QByteArray::fromStdString(text)))
        status = Fail(grpc::StatusCode::INVALID_ARGUMENT,
                      QStringLiteral("The %1 \"%2\" contains control characters").arg(QLatin1String(what), Text(text)));
    return status;
}

grpc::Status RequestRules::CheckTaskPriority(int priority)
{
    // Relies on the enum running without gaps from high, 0, to low, 2. The value comes as an int
    // because proto3 also delivers numbers the enum does not define.
    if (priority < pb::TASK_PRIORITY_HIGH || priority > pb::TASK_PRIORITY_LOW)
        return Fail(grpc::StatusCode::INVALID_ARGUMENT,
                    QStringLiteral("%1 is not a task priority (0 high, 1 normal, 2 low)").arg(priority));
    return grpc::Status::OK;
}

grpc::Status RequestRules::CheckTaskType(int type)
{
    if (type < 0 || type >= TaskTypeCount)
        return Fail(grpc::StatusCode::INVALID_ARGUMENT,
                    QStringLiteral("%1 is not a task type (0 to %2)").arg(type).arg(TaskTypeCount - 1));
    return grpc::Status::OK;
}

grpc::Status RequestRules::CheckSynthetic(const pb::SyntheticWork& work)
{
    struct Range {
        const char* name;
        int value;
        int max;
    };
    // Both ends of a range are allowed. The largest workload, 1000000 pages of 600000 ms, comes to
    // 600000000000 ms, so a total needs 64 bits. The rates are per 100 pages: 10000 means 100
    // messages a page.
    const Range ranges[] = {
        {"number of pages", work.pages(), 1000000},
        {"time per page", work.page_millis(), 600000},
        {"error rate", work.errors_per_100_pages(), 10000},
        {"warning rate", work.warnings_per_100_pages(), 10000},
        {"information rate", work.infos_per_100_pages(), 10000},
    };
    for (const Range& range : ranges) {
        if (range.value < 0 || range.value > range.max)
            return Fail(grpc::StatusCode::INVALID_ARGUMENT, QStringLiteral("The %1 must be between 0 and %2, not %3")
                                                                .arg(QLatin1String(range.name))
                                                                .arg(range.max)
                                                                .arg(range.value));
    }
    // Proto3 keeps an unknown enum number as it arrived, so the outcome needs its own test.
    if (!pb::SyntheticWork::Outcome_IsValid(work.outcome()))
        return Fail(grpc::StatusCode::INVALID_ARGUMENT,
                    QStringLiteral("%1 is not a workload outcome").arg(work.outcome()));
    return grpc::Status::OK;
}

grpc::Status RequestRules::CheckSubmit(const pb::SubmitTaskRequest& request)
{
    // Each step runs only while the status is still OK, so the client hears of the first bad field
    // in this order. The texts after the name are optional and judged by length.
    grpc::Status status = CheckName(request.name(), "task name");
    if (status.ok())
        status = CheckText(request.project_path(), "project path", MaxTextLength, false);
    if (status.ok())
        status = CheckText(request.batch_name(), "batch name", MaxTextLength, false);
    if (status.ok())
        status = CheckText(request.creator().user_name(), "creator's user name", MaxNameLength, false);
    if (status.ok())
        status = CheckText(request.creator().domain(), "creator's domain", MaxNameLength, false);
    if (status.ok())
        status = CheckTaskType(request.task_type());
    if (status.ok())
        status = CheckTaskPriority(request.priority());
    if (status.ok())
        status = CheckSynthetic(request.synthetic());
    return status;
}

grpc::Status RequestRules::CheckLocation(const std::string& location)
{
    // Refuses an empty location and bounds the length before the pattern runs.
    grpc::Status status = CheckText(location, "station location", MaxAddressLength, true);
    if (!status.ok())
        return status;
    // Host names, IPv4 and bracketed IPv6 literals, an optional port; nothing
    // that could smuggle a scheme, a path or a user into the target.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:[A-Za-z0-9](?:[A-Za-z0-9.\\-_]*[A-Za-z0-9_])?|\\[[0-9A-Fa-f:.]+\\])(?::(\\d{1,5}))?\\z"));
    // The pattern ends with \z because $ would also match before a final newline.
    // "station-1:47101" captures 47101; "[::1]" matches and captures nothing.
    const QRegularExpressionMatch match = pattern.match(Text(location));
    bool portOk = true;
    if (match.hasMatch() && match.hasCaptured(1)) {
        // Five digits cannot overflow an int. 99999 fits the pattern but is refused here, and so
        // is 0, which only makes sense for listening.
        const int port = match.captured(1).toInt();
        portOk = port >= 1 && port <= 65535;
    }
    if (!match.hasMatch() || !portOk)
        return Fail(
            grpc::StatusCode::INVALID_ARGUMENT,
            QStringLiteral("\"%1\" is not a station location (a computer name or address with an optional port)")
                .arg(LeftChars(Text(location), MaxNameLength)));
    return grpc::Status::OK;
}

grpc::Status RequestRules::CheckStationSettings(const pb::StationSettings& settings)
{
    grpc::Status status = CheckName(settings.name(), "station name");
    if (!status.ok())
        return status;
    status = CheckLocation(settings.location());
    if (!status.ok())
        return status;
    if (settings.max_executors() < -1 || settings.max_executors() > MaxExecutors)
        return Fail(grpc::StatusCode::INVALID_ARGUMENT,
                    QStringLiteral("The maximum number of executors must be -1 (undefined) or 0 to %1, not %2")
                        .arg(MaxExecutors)
                        .arg(settings.max_executors()));
    const int priority = settings.priority();
    // The three values are a set, not a scale: below normal, 0x4000, is a larger number than
    // normal, 0x20, so they must not be compared by size.
    if (priority != 0x4000 && priority != 0x20 && priority != 0x8000)
        return Fail(
            grpc::StatusCode::INVALID_ARGUMENT,
            QStringLiteral("0x%1 is not a station priority (0x4000 below normal, 0x20 normal, 0x8000 above normal)")
                .arg(static_cast<unsigned>(priority), 0, 16));
    // Repeated types are accepted, as NormalizeStationSettings drops them, but the list is bounded
    // before the loop walks it.
    if (settings.allowed_task_types_size() > TaskTypeCount * 4)
        return Fail(grpc::StatusCode::INVALID_ARGUMENT, QStringLiteral("Too many allowed task types"));
    for (int type : settings.allowed_task_types()) {
        status = CheckTaskType(type);
        if (!status.ok())
            return status;
    }
    return grpc::Status::OK;
}

// Gives settings that allow the same types the same list. It expects types that passed
// CheckTaskType: only then does a count of TaskTypeCount distinct values mean that all of them are
// listed.
void RequestRules::NormalizeStationSettings(pb::StationSettings& settings)
{
    std::vector<int> types(settings.allowed_task_types().begin(), settings.allowed_task_types().end());
    // std::unique drops only neighbouring repeats, hence the sort: 3, 1, 3 becomes 1, 3.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    // Every type listed is the same as none listed: all allowed.
    if (static_cast<int>(types.size()) == TaskTypeCount)
        types.clear();
    settings.clear_allowed_task_types();
    for (int type : types)
        settings.add_allowed_task_types(type);
}

QString RequestRules::IdText(const std::string& id)
{
    // Two lower-case hex digits a byte, with zeros kept: the bytes 0x0a 0xff give "0aff".
    return QString::fromLatin1(QByteArray::fromStdString(id).toHex());
}

} // namespace Daemon
