#pragma once

#include <QByteArray>

/// A shell script that speaks ExifTool's session protocol ("-stay_open True
/// -@ -") and misbehaves on request, for tests of the session's fault handling.
QByteArray fake_session_script();
