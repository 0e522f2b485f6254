#include "metadata/processtree.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

ProcessTree::~ProcessTree()
{
#ifdef Q_OS_WIN
    // The job was made to kill what is left in it when its last handle closes.
    if (m_job)
        CloseHandle(m_job);
#endif
}

void ProcessTree::prepare(QProcess &process)
{
#ifdef Q_OS_WIN
    Q_UNUSED(process);
#else
    // Runs in the child between fork and exec: a group of its own, which its
    // children join, so one signal reaches all of them. On Linux it also
    // dies with this program: an ExifTool kept running reads on after its
    // input ends, and would otherwise outlive a crash for good.
    process.setChildProcessModifier([] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
#endif
}

void ProcessTree::adopt(QProcess &process)
{
#ifdef Q_OS_WIN
    if (m_job)
        CloseHandle(m_job);
    m_job = CreateJobObjectW(nullptr, nullptr);
    if (!m_job)
        return;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    // Children started from here on belong to the job as well. The child
    // joins only once it runs, so a process it starts in that first moment
    // stays outside the job.
    const HANDLE child =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
    if (child) {
        AssignProcessToJobObject(m_job, child);
        CloseHandle(child);
    }
#else
    m_group = process.processId();
#endif
}

void ProcessTree::kill(QProcess &process)
{
    // The group goes even when the child itself has ended already: what a
    // wrapper left running must not outlive it.
#ifdef Q_OS_WIN
    if (m_job)
        TerminateJobObject(m_job, 1);
#else
    if (m_group > 0)
        ::kill(-pid_t(m_group), SIGKILL);
    m_group = 0;
#endif
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
    }
}
