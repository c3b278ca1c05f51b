// The window's site builder: reads a site job on standard input, builds the
// site with the site library, and tells the window how it goes on standard
// output (sitejob.h). Its exit status is the command-line converter's: 0 all
// pages made, 1 some failed, 2 the job could not start.
#include <exception>
#include <iostream>
#include <string>

#include "fileio/fileio.h"
#include "site/run.h"
#include "sitejob.h"

namespace {

// Every message on its own line, at once: the window reads them as they come.
class Reporter final : public site::RunReport {
public:
    void Line(std::string_view name, std::string_view reason) override { Send(LineMessage(name, reason)); }
    void Usage(std::string_view message) override { Send(UsageMessage(message)); }
    bool ShowsProgress() const override { return true; }
    double ProgressDelay() const override { return 0; }
    void Progress(const site::ProgressFigures& figures) override { Send(ProgressMessage(figures)); }

private:
    static void Send(const std::string& message) { std::cout << message << std::flush; }
};

}  // namespace

int main()
{
    fileio::UseBinaryStandardStreams();
    std::ios::sync_with_stdio(false);
    fileio::RemoveTemporariesOnSignals();
    Reporter report;
    SiteJob job;
    try {
        job = DecodeSiteJob(fileio::ReadStandardInput());
    } catch (const std::exception& e) {
        report.Usage(e.what());
        return 2;
    }
    TTessivoHTML prototype;
    prototype.SetElements(job.scheme);
    prototype.SetTitle(job.title);
    prototype.SetAddHeader(job.header);
    prototype.SetAddBodyStart(job.bodyStart);
    prototype.SetAddBodyEnd(job.bodyEnd);
    prototype.SetOutputOptions(job.options);
    site::BatchOptions batch;
    batch.inputs = {job.folder};
    batch.outputDir = job.output;
    batch.stylesheet = job.stylesheet;
    return site::RunBatch(prototype, batch, site::Streams{std::cin, std::cout}, report);
}
