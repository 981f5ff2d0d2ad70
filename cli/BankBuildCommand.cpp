// psydesk-cli bank build: compiles the test bank sources into a bank file.
#include "CliCommand.h"
#include "data/bank/TestBankCompiler.h"

#include <QTextStream>

namespace {

int runBankBuild(const CliInvocation& args)
{
    QTextStream err(stderr);
    // Indexing positional() is safe here because runCommand refuses to run a command unless
    // exactly the two declared positionals, SRC and OUT.db, were given.
    const QString source = args.positional().at(0);
    const QString target = args.positional().at(1);
    TestBankCompiler compiler;
    if (!compiler.build(source, target)) {
        // A mistake in a shared option set repeats on every item; the first ones are enough.
        const int shown = std::min<int>(compiler.errors().size(), 50);
        for (int k = 0; k < shown; ++k)
            err << compiler.errors().at(k) << "\n";
        // This extra line appears only past the 50 shown; for example, 73 errors print 50 and then
        // a note that 23 more were not listed.
        if (compiler.errors().size() > shown)
            err << "……另有 " << compiler.errors().size() - shown << " 处错误未列出\n";
        err << "题库未生成: " << compiler.errors().size() << " 处错误\n";
        return 1;
    }
    // Warnings are printed only after a successful build, and they go to stderr so that stdout
    // carries just the summary line.
    for (const QString& warning : compiler.warnings())
        err << "注意: " << warning << "\n";
    const TestBankCompiler::Summary& s = compiler.summary();
    QTextStream(stdout) << "已生成题库 " << target << ": " << s.categories << " 个分类, " << s.tests
                        << " 个测试, " << s.items << " 道题, " << s.factors << " 个因子, " << s.norms
                        << " 条常模, " << s.conversions << " 条 T 分转换, " << s.averageSd << " 条年龄常模\n";
    return 0;
}

CliCommand bankBuildCommand()
{
    CliCommand c;
    c.words = QStringList{QStringLiteral("bank"), QStringLiteral("build")};
    c.synopsis = QStringLiteral("SRC OUT.db");
    c.summary = QStringLiteral("把题库源文件编译成题库文件。");
    // Order 20 sorts this command ahead of the db commands (30–32) in the overall usage.
    c.order = 20;
    c.positionals = {{QStringLiteral("SRC"), QStringLiteral("题库源文件夹（格式见 docs/testbank-format.md）")},
                     {QStringLiteral("OUT.db"), QStringLiteral("生成的题库文件；源文件有错时不生成")}};
    c.run = runBankBuild;
    return c;
}

} // namespace

PSYDESK_CLI_COMMAND(bankBuildCommand)
