#pragma once

#include <QString>

#include <stdexcept>

/// A failure that ends a whole pass rather than one file: ExifTool that cannot
/// be started at all, or an argument file that cannot be made. The readers let
/// it out; the pass catches it, stops its indicator and tells the user why.
class PassFailure final : public std::runtime_error
{
public:
    explicit PassFailure(const QString &reason)
        : std::runtime_error(reason.toStdString())
        , m_reason(reason)
    {}
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};
