#pragma once

class QProcess;

/// Gives a child process the launch options that keep its window hidden:
/// on Windows a STARTUPINFO with a hidden show state and CREATE_NO_WINDOW,
/// elsewhere nothing.
void hidden_process_options(QProcess &process);
