#include "metadata/writeplan.h"

#include <utility>

WritePlan WritePlan::make(const QString &path, SaveArguments::Values values, const ReadFacts &facts,
                          const FileStamp &known_stamp, bool over_limit)
{
    WritePlan plan;
    plan.path = path;
    plan.lines = SaveArguments::argument_lines(values, path, facts);
    plan.saved_lines_match = !facts.saved_lines.isEmpty() && facts.saved_lines == plan.lines;
    // Plans for every row of a long list can wait for their workers at once;
    // lines equal to the row's own are shared with it rather than kept twice.
    if (plan.saved_lines_match)
        plan.lines = facts.saved_lines;
    plan.saved_stamp = facts.saved_stamp;
    plan.known_stamp = known_stamp;
    plan.expected = UnchangedCheck::expected(values, facts);
    plan.held_as_read = UnchangedCheck::as_read(plan.expected, facts, path);
    plan.read_stamp = facts.stamp;
    plan.warning = SaveArguments::save_warning(values, facts);
    plan.over_limit = over_limit;
    plan.values = std::move(values);
    return plan;
}
