// The workbook export read back by openpyxl and opened by LibreOffice, and the errors
// that must leave no file behind.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/exports/xlsx_exporter.hpp"
#include "platform/error.hpp"
#include "support/error_of.hpp"
#include "support/export_fixture.hpp"

namespace velmora::exports {
namespace {

using velmora::testing::FixtureVariant;
using velmora::testing::read_file;

// Runs a shell command; answers its standard output, or fails the test.
std::string run_command(const std::string& command) {
    // Collects standard output only; what the command writes to standard error is not part of the
    // answer unless the command redirects it.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // Called after the output is read to its end. pclose waits for the command and answers its
    // exit status, so a script that fails also fails the test, with its output shown.
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

class XlsxExport : public velmora::testing::ExportFixture {
protected:
    // Answers the message of a failed export, or kNoError. first_row is the zero-based row of the
    // first data line, 1 being just below the header; a high value reaches the sheet's end without
    // writing a million rows.
    std::string error_of(lxw_row_t first_row = 1) {
        // The qualified name is needed: inside the class, plain error_of would find this method
        // and not the helper.
        return velmora::testing::error_of([&] { export_xlsx(pool, exports_dir, {}, now, first_row); });
    }
};

TEST_F(XlsxExport, TheWorkbookReadsBackWithItsSheetHeaderPanesAndCellKinds) {
    const auto shirt = product("=HYPERLINK(\"http://x\")", "EXT-1");
    // The infinite price has no numeric cell form. The expected row goes from 249.9 straight to
    // 'TRY', so its cell is left empty.
    variant(shirt, {.sku = "TS-S",
                    .option_1_name = "Beden",
                    .option_1_value = "S",
                    .sale_price = 249.9,
                    .calculated_price = std::numeric_limits<double>::infinity(),
                    .stock = 0});
    product("Kupa");
    // Gives the one variant a purchase price, which then reads back as the number 100.
    pool.execute(R"sql(UPDATE product_variants SET purchase_price = 100)sql");

    const ProductExportResult result = export_xlsx(pool, exports_dir, {}, now);
    EXPECT_EQ(result.exported_rows, 2u);
    EXPECT_EQ(result.file_path, (exports_dir / "quorrin-products-20260301100000.xlsx").string());
    // A single file also means that no temporary one stayed behind.
    EXPECT_EQ(files().size(), 1u);

    // Prints value and type of each filled cell, so a number stored as text would show. Empty
    // cells are skipped, which is why the rows below have fewer entries than the 28 columns.
    const std::string script = R"PY(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
print(book.sheetnames, sheet.freeze_panes, sheet.max_row, sheet.max_column)
print(all(c.font.b for c in sheet[1]), any(c.font.b for c in sheet[2]))
for row in sheet.iter_rows(min_row=1, max_row=3):
    print([(c.value, c.data_type) for c in row if c.value is not None])
)PY";
    // The script contains characters the shell would interpret, so it is escaped for single
    // quotes; the workbook's path becomes sys.argv[1].
    const std::string out =
        run_command("/usr/bin/python3 -c '" + velmora::testing::shell_quote_single(script) + "' '" +
                    result.file_path + "'");
    // "A2" means that the header row stays in place while scrolling. The name starting with = has
    // type 's', a string and not a formula, and needs no apostrophe here as it does in CSV.
    EXPECT_EQ(
        out,
        "['Products'] A2 3 28\n"
        "True False\n"
        "[('supplier_name', 's'), ('xml_source_name', 's'), ('product_id', 's'), ('variant_id', 's'), "
        "('external_product_code', 's'), ('external_variant_code', 's'), ('group_code', 's'), ('name', 's'), "
        "('description', 's'), ('brand', 's'), ('category_path', 's'), ('sku', 's'), ('barcode', 's'), "
        "('option_1_name', 's'), ('option_1_value', 's'), ('option_2_name', 's'), ('option_2_value', 's'), "
        "('option_3_name', 's'), ('option_3_value', 's'), ('purchase_price', 's'), ('sale_price', 's'), "
        "('calculated_price', 's'), ('currency', 's'), ('tax_rate', 's'), ('stock_quantity', 's'), "
        "('product_status', 's'), ('variant_status', 's'), ('updated_at', 's')]\n"
        "[('Tedarikçi A', 's'), ('Ana Feed', 's'), (1, 'n'), (1, 'n'), ('EXT-1', 's'), "
        "('=HYPERLINK(\"http://x\")', 's'), ('Marka', 's'), ('Giyim > Tişört', 's'), ('TS-S', 's'), "
        "('Beden', 's'), ('S', 's'), (100, 'n'), (249.9, 'n'), ('TRY', 's'), (20, 'n'), (0, 'n'), "
        "('active', 's'), ('active', 's'), ('2026-02-01T00:00:00+00:00', 's')]\n"
        "[('Tedarikçi A', 's'), ('Ana Feed', 's'), (2, 'n'), ('Kupa', 's'), ('Marka', 's'), "
        "('Giyim > Tişört', 's'), ('active', 's'), ('2026-02-01T00:00:00+00:00', 's')]\n");

    // LibreOffice opens it and sees the same cells.
    const auto profile = folder / "lo-profile";
    const auto out_dir = folder / "lo-out";
    // A profile of its own keeps the conversion apart from the user's settings and from a running
    // instance. The program's output is discarded, so the check rests on its exit status and on
    // the converted file.
    run_command("HOME='" + folder.path().string() + "' soffice -env:UserInstallation=file://" +
                profile.string() +
                " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir '" +
                out_dir.string() + "' '" + result.file_path + "' >/dev/null 2>&1");
    // The converted file keeps the workbook's name with a new extension.
    const std::string csv = read_file(out_dir / "quorrin-products-20260301100000.csv");
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "supplier_name,xml_source_name,product_id,variant_id,"
              "external_product_code,external_variant_code,group_code,name,description,"
              "brand,category_path,sku,barcode,option_1_name,option_1_value,"
              "option_2_name,option_2_value,option_3_name,option_3_value,"
              "purchase_price,sale_price,calculated_price,currency,tax_rate,"
              "stock_quantity,product_status,variant_status,updated_at");
    // Product id 2 is followed by four empty cells, the variant id, the two external codes and the
    // group code, before the name.
    EXPECT_NE(csv.find("Tedarikçi A,Ana Feed,2,,,,,Kupa,"), std::string::npos) << csv;
    // The formula text itself comes out, with its quotes doubled for CSV, so LibreOffice did not
    // evaluate it.
    EXPECT_NE(csv.find("=HYPERLINK(\"\"http://x\"\")"), std::string::npos) << csv;
}

// Both exports use the same now, so the second has to find a free name, and the first file stays.
TEST_F(XlsxExport, AnEmptyCatalogueGivesTheHeaderRowAndASecondExportAFreshName) {
    EXPECT_EQ(export_xlsx(pool, exports_dir, {}, now).exported_rows, 0u);
    const ProductExportResult second = export_xlsx(pool, exports_dir, {}, now);
    EXPECT_EQ(second.file_path, (exports_dir / "quorrin-products-20260301100000-2.xlsx").string());
    EXPECT_EQ(files().size(), 2u);
}

TEST_F(XlsxExport, ManyRowsLandInOrderBelowTheHeader) {
    bulk(2500);
    const ProductExportResult result = export_xlsx(pool, exports_dir, {}, now);
    EXPECT_EQ(result.exported_rows, 2500u);
    // openpyxl counts columns from 1, so column 3 is the product id. Comparing with the list 1 to
    // 2500 checks order, gaps and repeats at once.
    const std::string out = run_command(
        "/usr/bin/python3 -c 'import sys, openpyxl; s = openpyxl.load_workbook(sys.argv[1], "
        "read_only=True).active; "
        "ids = [r[0] for r in s.iter_rows(min_row=2, min_col=3, max_col=3, values_only=True)]; "
        "print(len(ids), ids == list(range(1, 2501)))' '" +
        result.file_path + "'");
    EXPECT_EQ(out, "2500 True\n");
}

TEST_F(XlsxExport, AValuePastTheCellLimitIsCutAndTheAnswerNamesItsProducts) {
    // One product with two variants gives two lines with the same long name: two cut cells, but
    // one product to report.
    const auto long_name = product(std::string(40000, 'n'));
    variant(long_name, {.sku = "A"});
    variant(long_name, {.sku = "B"});
    product("Kısa");
    // 32,766 characters and one beyond the BMP (two units) do not fit; NUL bytes go.
    const auto astral = product("Emoji", std::nullopt, std::nullopt, "active",
                                std::string(32766, 'a') + "\U0001F600", std::string("Mar\0ka", 6));
    // Exactly the limit in two-byte characters fits.
    const auto full = product("Tam", std::nullopt, std::nullopt, "active", [] {
        // Two bytes each in UTF-8 make 65,534 bytes for 32,767 characters, so a limit counted in
        // bytes would cut this text.
        std::string text;
        for (int i = 0; i < 32767; ++i) text += "ç";
        return text;
    }());

    const ProductExportResult result = export_xlsx(pool, exports_dir, {}, now);
    EXPECT_EQ(result.exported_rows, 5u);
    // Two cut names and one cut description. Removing the NUL byte from the brand does not count
    // as a cut.
    EXPECT_EQ(result.truncated_cells, 3u);
    // An id appears once however many of its cells were cut, and the ids follow the export order.
    EXPECT_EQ(result.truncated_product_ids, (std::vector<std::int64_t>{long_name, astral}));
    (void)full;

    const std::string out = run_command(
        "/usr/bin/python3 -c 'import sys, openpyxl; s = openpyxl.load_workbook(sys.argv[1]).active; "
        "[print(len(r[7]), len(r[8] or \"\"), r[9]) for r in s.iter_rows(min_row=2, values_only=True)]' '" +
        result.file_path + "'");
    // The third number line ends with 32766 and not 32767 characters for "Emoji": half of a
    // two-unit character may not stay, so it is dropped whole.
    EXPECT_EQ(out, "32767 0 Marka\n32767 0 Marka\n4 0 Marka\n5 32766 Marka\n3 32767 Marka\n");
}

TEST_F(XlsxExport, CellTextsKeepWholeCharacters) {
    // Starts as true so that the first check proves the function sets the flag to false itself and
    // does not only raise it.
    bool cut = true;
    EXPECT_EQ(cell_text("", cut), "");
    EXPECT_FALSE(cut);
    // Dropping a NUL byte leaves the flag down, since no visible text is lost.
    EXPECT_EQ(cell_text(std::string("a\0b", 3), cut), "ab");
    EXPECT_FALSE(cut);
    std::string threes;
    for (int i = 0; i < 32768; ++i) threes += "€";
    const std::string fitted = cell_text(threes, cut);
    EXPECT_TRUE(cut);
    // One character of 32,768 is removed as a whole, so the byte count is an exact multiple of
    // three.
    EXPECT_EQ(fitted.size(), 32767u * 3);
}

TEST_F(XlsxExport, RowOverflowLeavesNoFile) {
    const auto p = product("Uzun");
    // The description has exactly the permitted length, so the cell text is not what makes the
    // export fail.
    pool.execute(R"sql(UPDATE products SET description = ? WHERE id = ?)sql", std::string(32767, 'a'), p);
    // Rows count from 0 and a sheet has 1,048,576 of them, so this index is the first one past the
    // end.
    EXPECT_EQ(error_of(1048576), "XLSX hücresi yazılamadı: Worksheet row or column index out of range.");
    EXPECT_TRUE(files().empty());
    // The last valid row is accepted, which puts the limit exactly between these two calls.
    EXPECT_EQ(error_of(1048575), velmora::testing::kNoError);
    // One file after both calls is the successful one.
    EXPECT_EQ(files().size(), 1u);
}

}  // namespace
}  // namespace velmora::exports
