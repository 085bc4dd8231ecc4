#pragma once
// The settings record of a session and its sub-records. The settings store loads the record
// from table Settings and writes back the fields the session changed; every reader uses the
// fields of the session's copy. Members start at the values the store uses when a row is missing, so a session that
// has not loaded its settings (or has no database) behaves as a fresh installation.
#include <array>
#include <map>
#include <string>

#include "platform/db/Money.h"

struct TCreditFooter {
    std::string Footer1, Footer2, Footer3, Footer4, Footer5;
};

struct TDebitsFooter {
    std::string Footer1, Footer2, Footer3, Footer4, Footer5;
};

struct TFirmInfo {
    std::string FirmName = "إسم المنشأة";
    std::string Address = "العنوان";
    std::string FirmNameE;
    std::string AddressE;
    std::string Phone = "الهاتف";
    std::string Fax = "الفاكس";
    TCreditFooter CRFooter;
    TDebitsFooter DebFoorer;
    std::string TaxNumber;
};

// The layout of a receipt (bills and orders each have one).
struct TRecieptInfo {
    int rWidth = 8;
    std::string Header1, Header2, Header3;
    std::string Footer1, Footer2, Footer3;
};

// Barcode-label geometry; kept in the record, read by nothing.
struct TBarcodeLabel {
    std::string LabelWidth, LabelHeight;
    std::string HzItemNameHeader, VerItemNameHeader, HeightItemNameHeader, WidthItemNameHeader;
    std::string HzItemName, VerItemName, HeightItemName, WidthItemName;
    std::string HzBarcode, VerBarcode, HeightBarcode, WidthBarcode;
    std::string HzItemNo, VerItemNo, HeightItemNo, WidthItemNo;
    std::string HzItemPriceHeader, VerItemPriceheader, HeightItemPriceHeader, WidthItemPriceHeader;
    std::string HzCurrency, VerCurrency, HeightCurrency, WidthCurrency;
    std::string HzItemPrice, VerItemPrice, HeightItemPrice, WidthItemPrice;
};

// Barcode printing options; kept in the record, read by nothing.
struct TBarCodeInfo {
    int LabelType = 0, Printer = 0, commport = 0;
    std::string company;
    int barratio = 0, bartype = 0, barheight = 0, barlength = 0, Itemsize = 0;
    int companyh = 0, companyv = 0, barcodeh = 0, barcodev = 0, itemnoh = 0, itemnov = 0;
    int itemnameh = 0, itemnameV = 0, priceh = 0, pricev = 0, SpriceH = 0, SpriceV = 0;
};

// The four Arabic forms of the currency word; also what the store writes to their rows.
inline const std::array<std::string, 4> DefaultCurrencyNames = {"ريال", "ريالان", "ريالات", "ريالاً"};

// A settings row as this session last read or wrote it: the row's user and the value's text.
struct TSettingSeen {
    int User = 0;
    std::string Text;
};

// Index of the report layer's one virtual printer ("PDF"), the current printer of the server.
inline constexpr int kDefaultPrinterIndex = 0;

struct TAppSetupDataRec {
    std::string Version;
    std::string Storage_path;
    int BackupLastDate = 0;
    bool DoBackup = false;
    std::string BackupPath;
    int BackupCount = 0;
    TFirmInfo FirmInfo;
    TBarcodeLabel BarcodeLabel;
    TBarCodeInfo BarCodeInfo;
    int BarCodePrinter = kDefaultPrinterIndex;
    int DefaultPrinter = kDefaultPrinterIndex;
    int ReceiptPrinter = kDefaultPrinterIndex;
    bool UsetwoReceiptsprinters = false;
    int ReceiptPrinter2 = kDefaultPrinterIndex;
    bool PrintPreview = true;
    bool UseReceiptinInv = false;
    bool UseReceiptinOrd = false;
    TRecieptInfo RecieptInfoinv;
    TRecieptInfo RecieptInfoOrd;
    bool AutomaticInvoicePayment = false;
    bool PreviewReceipt = true;
    bool ShowReceipprinteDialog = true;
    std::array<std::array<std::string, 5>, 2> AdviseFooter;  // [0] credit advice, [1] debit advice
    std::array<std::string, 4> CurrNames = DefaultCurrencyNames;
    std::array<int, 3> Numbering = {1, 1, 1};  // serial starts: credit advices, debit advices, invoices
    bool LockDesktop = false;
    int Recalc_UserID = 0;
    int Recalc_StartDate = 0;
    int Recalc_StartTime = 0;
    int Recalc_EndDate = 0;
    int Recalc_EndTime = 0;
    int Recalc_TimeOut = 5;
    bool AutoPreparing = true;
    int DefaultBranchID = -1;
    bool AllowDues = true;
    bool AllowSequenceTours = true;
    bool AllowInsuranceCashBook = false;
    bool AutoValidateRes = true;
    bool RestrictCheckInDate = true;
    bool RunCreditsAdviseAfterRent = true;
    bool AutoCheckOut = false;
    bool TimeAM_PM = false;
    std::string DesktopBackground;  // the store's default is AppPath + "Graphics\Background\Back_01.jpg"
    std::string UnitFontInfo;
    std::string StatusFontInfo;
    bool UseActionToolbar = true;
    bool UseTransactionToolbar = true;
    bool LinkToLedgrix = false;
    std::string LedgrixPath;
    bool LinkToAccounts = false;
    std::string AccountsPath;
    int AccFirm_id = 0;
    int AccYear_id = 0;
    db::Money AccCust;
    db::Money AccCash;
    db::Money AccBank;
    db::Money AccSales;
    int AccUser = 0;
    std::string LogoPath;
    bool ShowHijriInReport = false;
    db::Money Taxpercentage;
    // By setting id: what the store last read from or wrote to the row. A save writes only
    // the fields whose text differs, so that a row another session changed meanwhile keeps
    // its newer value.
    std::map<int, TSettingSeen> SettingsSeen;
};
