// render_report: lays a template out over fixture data and writes the PDF, the CSV and a
// PNG of every page, so templates can be looked at while they are written.
//
//   render_report [--pictures DIR] TEMPLATE.xml [FIXTURE.json] OUT_PREFIX
//   render_report --sample-logo FILE.png
//
// The fixture (all parts optional):
//   { "now": "2026-12-12 13:45:00", "printer": "PDF", "pictureFolder": "dir",
//     "variables": { "FirmName": "..." },
//     "datasets": { "db": { "fields": ["Name", "Qty"], "rows": [["Tea", 2]],
//                           "repeat": 200 } } }
// Strings stay text (exact money is written as a string: "12.50"), whole numbers are
// integers; "{n}" in a string of a repeated row is replaced by the row's number, and a
// string that is then a whole number becomes one. Relative paths are taken from the
// fixture's folder; --pictures names the picture folder instead.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "platform/picture/Encode.h"
#include "platform/report/Error.h"
#include "platform/report/Export.h"
#include "platform/report/Report.h"
#include "restaurant/frxQRcode.h"

namespace {

report::Value ToValue(const nlohmann::json& j, int n) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return report::Value::Bool(j.get<bool>());
    if (j.is_number_integer()) return report::Value::Integer(j.get<std::int64_t>());
    if (j.is_number()) return report::Value::Float(j.get<double>());
    std::string s = j.is_string() ? j.get<std::string>() : j.dump();
    if (const auto at = s.find("{n}"); at != std::string::npos) {
        s.replace(at, 3, std::to_string(n));
        if (s.find_first_not_of("0123456789") == std::string::npos) return report::Value::Integer(std::stoll(s));
    }
    return report::Value::Text(s);
}

report::Timestamp ParseTime(const std::string& s) {
    report::Timestamp t;
    std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second);
    return t;
}

void Apply(const nlohmann::json& fixture, const std::filesystem::path& folder, report::Report& rep,
           report::PrepareOptions& options) {
    if (fixture.contains("now")) options.now = ParseTime(fixture["now"].get<std::string>());
    if (fixture.contains("printer")) rep.SetPrinter(fixture["printer"].get<std::string>());
    options.pictureFolder = folder / fixture.value("pictureFolder", std::string("."));
    const auto variables = fixture.value("variables", nlohmann::json::object());
    for (const auto& [name, value] : variables.items()) rep.SetVariable(name, ToValue(value, 0));
    const auto datasets = fixture.value("datasets", nlohmann::json::object());
    for (const auto& [alias, data] : datasets.items()) {
        auto table = std::make_shared<report::MemoryTable>(data["fields"].get<std::vector<std::string>>());
        const int repeat = data.value("repeat", 1);
        int n = 0;
        for (int r = 0; r < repeat; ++r)
            for (const auto& row : data["rows"]) {
                ++n;
                std::vector<report::Value> values;
                for (const auto& cell : row) values.push_back(ToValue(cell, n));
                table->AddRow(std::move(values));
            }
        rep.BindDataset(alias, table);
    }
}

void SampleLogo(const std::filesystem::path& file) {
    picture::Image logo(120, 80);
    cairo_t* cr = cairo_create(logo.surface());
    cairo_set_source_rgb(cr, 0.75, 0.2, 0.1);
    cairo_arc(cr, 40, 40, 34, 0, 6.2832);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 24, 30, 32, 20);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.6);
    cairo_rectangle(cr, 82, 10, 30, 60);
    cairo_fill(cr);
    cairo_destroy(cr);
    picture::WriteFile(file, picture::EncodePng(logo));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--sample-logo") {
            SampleLogo(argv[2]);
            return 0;
        }
        std::string pictures;
        if (argc > 2 && std::string(argv[1]) == "--pictures") {
            pictures = argv[2];
            argv += 2;
            argc -= 2;
        }
        if (argc != 3 && argc != 4) {
            std::cerr << "usage: render_report [--pictures DIR] TEMPLATE.xml [FIXTURE.json] OUT_PREFIX\n"
                         "       render_report --sample-logo FILE.png\n";
            return 2;
        }
        RegisterQRcodeObject();
        report::Report rep = report::Report::LoadFile(argv[1]);
        report::PrepareOptions options;
        if (argc == 4) {
            std::ifstream in(argv[2]);
            if (!in) throw report::Error(std::string("cannot read fixture ") + argv[2]);
            const auto fixture = nlohmann::json::parse(in);
            Apply(fixture, std::filesystem::path(argv[2]).parent_path(), rep, options);
        }
        if (!pictures.empty()) options.pictureFolder = pictures;
        const std::string prefix = argv[argc - 1];
        const report::PreparedReport prepared = rep.Prepare(options);
        for (const auto& w : prepared.warnings) std::cerr << "warning: " << w << "\n";
        report::ExportPdfFile(prepared, prefix + ".pdf",
                              report::PdfInfo{rep.layout().root().Get("title"), "Torvane", prepared.name, "", ""});
        report::ExportCsvFile(prepared, prefix + ".csv");
        for (std::size_t i = 0; i < prepared.pages.size(); ++i)
            picture::WriteFile(prefix + "-" + std::to_string(i + 1) + ".png",
                               picture::EncodePng(report::RenderPage(prepared, i, 144)));
        std::cout << prefix << ".pdf: " << prepared.pages.size() << " page(s)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "render_report: " << e.what() << "\n";
        return 1;
    }
}
