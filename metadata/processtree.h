#pragma once

#include <QtGlobal>

class QProcess;

/// Keeps a child process and everything it starts together, so that killing
/// the child kills a wrapper script's own children too: on Unix the child
/// leads a process group of its own, on Windows it is put in a job object.
class ProcessTree final
{
public:
    ProcessTree() = default;
    ~ProcessTree();
    ProcessTree(const ProcessTree &) = delete;
    ProcessTree &operator=(const ProcessTree &) = delete;

    /// Sets up the process, before it is started, to start a tree of its own.
    void prepare(QProcess &process);
    /// Takes hold of the tree once the process has started.
    void adopt(QProcess &process);
    /// Kills every process of the tree at once, then waits for the child itself.
    void kill(QProcess &process);

private:
#ifdef Q_OS_WIN
    void *m_job = nullptr;
#else
    qint64 m_group = 0;
#endif
};
