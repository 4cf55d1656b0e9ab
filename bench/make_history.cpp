// Fills a copy of the delivered database with a distributor's history:
// products, recipients and processed documents over several years, with
// every posting carried into the products' stock and sales figures and the
// counters above the last numbers.
//
//   make_history [--products N] [--recipients N] [--documents N] [--lines N]
//                [--years N] [--keep-years N] [--end YYYY-MM-DD] [--seed N] FILE
//
// The documents are drawn for all the years; --keep-years stores only those
// of the last N years, so a file with fewer years holds the same final
// months, row for row (same numbers, dates, recipients and totals). Products
// and recipients are always all stored; stock and figures follow the stored
// documents only. The same arguments give the same file.
#include <sqlite3.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws products, recipients and documents in memory from one seeded generator, posts the
// documents to the products, and only then writes everything to an existing SQLite file in a
// single transaction. Product rows come after posting because they hold its results, and the
// opening stock depends on how far each product's stock fell. Since all draws share one generator,
// adding, removing or reordering one changes everything drawn after it. Money stays in whole
// ten-thousandths until it is written as text.
struct Options {
    int products = 100000;
    int recipients = 5000;
    int documents = 100000;
    int lines = 10;
    int years = 10;
    int keepYears = 0; // 0: all
    int endY = 2026, endM = 11, endD = 30;
    unsigned seed = 20261130;
    const char *file = nullptr;
};

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d)
{
    // Counts the year from March, so that a leap day falls at its end; January and February belong
    // to the year before. 2026-11-30 gives era 5, year 26 of the era, day 274 of the year and day
    // 9770 of the era, so 730485 + 9770 - 719468 = 20787.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The shift by 399 makes the division round down for
    // negative years, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
    // for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of daysFromCivil, by the same March-based years: 20787 becomes day 9770 of era 5,
// then year 26, day 274 and month 8 after March, which is 2026-11-30.
void civilFromDays(int64_t z, int *y, int *m, int *d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The terms take out the leap days before dividing by 365. The last one matters on day 146096,
    // the leap day that ends an era, which would otherwise count as year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = int(doy - (153 * mp + 2) / 5 + 1);
    *m = int(mp < 10 ? mp + 3 : mp - 9);
    *y = int(yoe + era * 400 + (*m <= 2));
}

// Money in ten-thousandths, written as the program stores it.
std::string money(int64_t units)
{
    char buf[32];
    // The sign is written apart from the digits, because the whole part of a small negative amount
    // is 0: -5000 becomes "-0.5000".
    const int64_t a = units < 0 ? -units : units;
    std::snprintf(buf, sizeof buf, "%s%" PRId64 ".%04" PRId64, units < 0 ? "-" : "", a / 10000, a % 10000);
    return buf;
}

// Half to even, as the program rounds money.
int64_t divRound(int64_t num, int64_t den)
{
    // Division truncates towards zero, so a negative remainder is moved up and the quotient down,
    // leaving r within 0 to den - 1. The divisor must be positive.
    int64_t q = num / den, r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    // A tie goes up only from an odd quotient: 5/2 stays 2, 7/2 becomes 4, and -5/2, held as -3
    // with remainder 1, becomes -2.
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return q;
}

// The stock and sales figures count single items, not cases. onHand starts at zero and may go
// negative during posting, until the opening stock is added.
struct Product {
    int code;
    const char *category;
    std::string description;
    int caseLot;
    int64_t srp, dp, mp, bv; // per item, ten-thousandths
    double pv;
    int reorderLvl, reorderQty, maximum;
    int64_t onHand = 0, onOrder = 0, reserved = 0, htd = 0, ytd = 0, mtd = 0;
    int64_t low = 0; // the lowest the stock went below the opening stock
};

// quantity counts cases when byCase is set and single items otherwise. The index is one less than
// the product's code.
struct Line {
    int product; // index
    bool byCase;
    int quantity;
    int discount; // percent
};

// Type 1 takes stock out, -1 brings it back from a buyer, and 0 is an order to a supplier. number
// runs separately for each type, while id runs over all of them.
struct Document {
    int64_t id; // in the whole history's order
    int type; // 1, -1, 0
    int number;
    int64_t day;
    int recipient; // code
    bool processed;
    int discount;
    std::vector<Line> lines;
};

// Options not given keep their defaults. An unknown option or one without a value fails, and of
// several plain arguments the last is the file.
bool parse(int argc, char **argv, Options *o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value, so the loop doesn't take it for the file name.
        auto next = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a.rfind("--", 0) == 0 && !(v = next()))
            return false;
        if (a == "--products")
            o->products = std::atoi(v);
        else if (a == "--recipients")
            o->recipients = std::atoi(v);
        else if (a == "--documents")
            o->documents = std::atoi(v);
        else if (a == "--lines")
            o->lines = std::atoi(v);
        else if (a == "--years")
            o->years = std::atoi(v);
        else if (a == "--keep-years")
            o->keepYears = std::atoi(v);
        else if (a == "--seed")
            o->seed = unsigned(std::strtoul(v, nullptr, 10));
        else if (a == "--end") {
            if (std::sscanf(v, "%d-%d-%d", &o->endY, &o->endM, &o->endD) != 3)
                return false;
        } else if (a.rfind("--", 0) == 0)
            return false;
        else
            o->file = argv[i];
    }
    // Two recipients are the least that give one supplier and one buyer. A document never repeats
    // a product, so it can't have more lines than there are products.
    return o->file && o->products > 0 && o->recipients > 1 && o->documents >= 0 && o->lines > 0 && o->years > 0
        && o->lines <= o->products;
}

bool exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Owns one prepared statement for repeated inserts or updates; the destructor finalizes it, which
// has to happen before the connection is closed.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    Stmt(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s); }
    // SQLITE_TRANSIENT makes SQLite copy the text at once, which the callers need because many
    // pass temporaries such as the result of money().
    void text(int i, const std::string &t) { sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_TRANSIENT); }
    void integer(int i, int64_t v) { sqlite3_bind_int64(s, i, v); }
    void real(int i, double v) { sqlite3_bind_double(s, i, v); }
    bool step()
    {
        // For statements that return no rows, as a row would count as failure. The reset readies
        // the statement for the next record but keeps the bound values, so each record must bind
        // all of its parameters again.
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            std::fprintf(stderr, "%s: %s\n", sqlite3_sql(s), sqlite3_errmsg(sqlite3_db_handle(s)));
        return rc == SQLITE_DONE;
    }
};

// pick() takes the generator's number modulo the length of a list, so adding or removing an entry
// changes the choices made for a given seed.
const char *const Adjectives[] = {"Herbal", "Fresh", "Gentle", "Daily", "Classic", "Pure", "Rich", "Natural",
                                  "Active", "Silk", "Citrus", "Ocean", "Mild", "Extra", "Golden", "Vital"};
const char *const Nouns[] = {"Shampoo", "Conditioner", "Body Lotion", "Hand Cream", "Toothpaste", "Dish Liquid",
                             "Floor Cleaner", "Fabric Softener", "Multivitamin", "Protein Shake", "Lipstick",
                             "Eau de Toilette", "Face Mask", "Brochure", "Catalogue", "Starter Kit", "Order Form",
                             "Training DVD", "Key Ring", "Tote Bag"};
const char *const Sizes[] = {"50 ml", "100 ml", "250 ml", "500 ml", "1 l", "30 tablets", "90 tablets", "pack of 10",
                             "single", "A4"};
const char *const Towns[] = {"Northbridge", "Eastvale", "Riverton", "Hillcrest", "Lakeside", "Millford", "Oakridge",
                             "Seaview", "Stonegate", "Westbury"};
const char *const Surnames[] = {"Adams", "Baker", "Naidoo", "Dlamini", "Smith", "Pillay", "Botha", "Khumalo",
                                "Jacobs", "Mokoena", "van Wyk", "Nel", "Fourie", "Ndlovu", "Petersen", "Meyer"};
const char *const Given[] = {"Anna", "Ben", "Carla", "Daniel", "Esther", "Frank", "Grace", "Henry", "Ivy", "Jacob",
                             "Karen", "Lerato", "Musa", "Nadia", "Oscar", "Priya"};

// N comes from the array itself. An entry listed more than once is drawn that much more often.
template <typename T, size_t N> const T &pick(std::mt19937 &rng, const T (&a)[N])
{
    return a[rng() % N];
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, &o)) {
        std::fprintf(stderr, "usage: make_history [--products N] [--recipients N] [--documents N] [--lines N] "
                             "[--years N] [--keep-years N] [--end YYYY-MM-DD] [--seed N] FILE\n");
        return 2;
    }
    std::mt19937 rng(o.seed);
    // Both ends are included. The generator's numbers are used directly because the standard fixes
    // those of mt19937 but not the results of std::uniform_int_distribution.
    auto uniform = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };

    // Products: most in the categories of sales products, one of them large.
    static const char *const Large = "AA";
    static const char *const Others[] = {"AB", "AC", "AD", "BA", "BB", "BC", "BD", "BE", "BF", "BG"};
    std::vector<Product> products(size_t(o.products));
    // With 100000 products the first 40000 go to AA, and the rest take turns through the other ten
    // categories, 6000 in each.
    const int large = o.products * 2 / 5;
    for (int i = 0; i < o.products; ++i) {
        Product &p = products[size_t(i)];
        p.code = i + 1;
        p.category = i < large ? Large : Others[size_t(i) % 10];
        p.description = std::string(pick(rng, Adjectives)) + " " + pick(rng, Nouns) + " " + pick(rng, Sizes);
        static const int lots[] = {1, 6, 6, 12, 12, 12, 24, 48};
        p.caseLot = pick(rng, lots);
        p.srp = int64_t(uniform(250, 15000)) * 100; // 2.50 to 150.00
        // An SRP of 10.00 is held as 100000 and gives DP 75000 (7.50), MP 85000 (8.50) and, from
        // DP, BV 60000 (6.00).
        p.dp = divRound(p.srp * 75, 100);
        p.mp = divRound(p.srp * 85, 100);
        p.bv = divRound(p.dp * 80, 100);
        // From 0.25 to 30.00 in steps of 0.05.
        p.pv = uniform(5, 600) / 20.0;
        p.reorderLvl = uniform(0, 4) * 5;
        p.reorderQty = p.reorderLvl * 2;
        p.maximum = p.reorderLvl * 4 + 20;
        p.onHand = 0; // the opening stock is added once the documents are known
    }

    // Recipients: customers and distributors, and a few supply centres.
    struct Recipient {
        const char *category;
        std::string company, contact, phone, address1, address2, code;
    };
    std::vector<Recipient> recipients(size_t(o.recipients));
    // One in a hundred, but at least one, since orders need a supplier to draw. They take the
    // lowest codes: 5000 recipients give suppliers 1 to 50.
    const int suppliers = std::max(1, o.recipients / 100);
    // The repeats are weights: three buyers in eight fall into CA, two into CB.
    static const char *const Buyers[] = {"CA", "CA", "CA", "CB", "CB", "CC", "DA", "DB"};
    std::vector<int> buyerCodes, supplierCodes;
    for (int i = 0; i < o.recipients; ++i) {
        Recipient &r = recipients[size_t(i)];
        const bool supplier = i < suppliers;
        r.category = supplier ? "SA" : pick(rng, Buyers);
        const std::string surname = pick(rng, Surnames);
        const std::string town = pick(rng, Towns);
        r.contact = std::string(pick(rng, Given)) + " " + surname;
        r.company = supplier ? "Orvel Supply " + town + " " + std::to_string(i + 1)
                             : surname + " " + (rng() % 2 ? "Trading" : "& Family") + " " + std::to_string(i + 1);
        char phone[24];
        std::snprintf(phone, sizeof phone, "0%02d %03d %04d", uniform(11, 89), uniform(100, 999), uniform(0, 9999));
        r.phone = phone;
        r.address1 = std::to_string(uniform(1, 250)) + " " + pick(rng, Surnames) + " Street";
        r.address2 = town;
        r.code = std::to_string(uniform(1000, 9999));
        (supplier ? supplierCodes : buyerCodes).push_back(i + 1);
    }

    // Documents, spread evenly over the years, in date order; the last week's
    // are still open.
    const int64_t end = daysFromCivil(o.endY, o.endM, o.endD);
    // The day after the same date o.years earlier, so the period includes its last day: ten years
    // to 2026-11-30 start on 2016-12-01.
    const int64_t start = daysFromCivil(o.endY - o.years, o.endM, o.endD) + 1;
    const int64_t kept = o.keepYears > 0 ? daysFromCivil(o.endY - o.keepYears, o.endM, o.endD) + 1 : start;
    // The sales figures for the year and the month refer to the end date, not to today.
    const int64_t yearStart = daysFromCivil(o.endY, 1, 1);
    const int64_t monthStart = daysFromCivil(o.endY, o.endM, 1);
    // The next free numbers: index 0 for type -1, 1 for type 0 and 2 for type 1. The counters
    // written at the end rely on this layout.
    int next[3] = {1, 1, 1}; // by type + 1
    std::vector<Document> docs;
    docs.reserve(size_t(o.documents));
    std::vector<int> chosen;
    for (int k = 0; k < o.documents; ++k) {
        Document d;
        d.id = k + 1;
        const unsigned r = rng() % 100;
        // Of 100 documents about 85 are type 1, 5 are type -1 and 10 are type 0.
        d.type = r < 85 ? 1 : r < 90 ? -1 : 0;
        // Counted for documents that won't be stored as well, which keeps the numbers the same
        // whatever --keep-years says.
        d.number = next[d.type + 1]++;
        // Never goes back as k grows, and never passes end. With the defaults, 3652 days and
        // 100000 documents, k = 50000 falls 1826 days after the start, on 2021-12-01.
        d.day = start + (end - start + 1) * k / std::max(1, o.documents);
        d.recipient = d.type == 0 ? supplierCodes[rng() % supplierCodes.size()] : buyerCodes[rng() % buyerCodes.size()];
        // The last seven days stay open: with an end of 30 November, documents up to the 23rd are
        // processed.
        d.processed = d.day <= end - 7;
        d.discount = rng() % 20 == 0 ? 5 : 0;
        chosen.clear();
        // Draws again until the product is new to this document; this ends only because parse()
        // allows no more lines than products.
        for (int l = 0; l < o.lines; ++l) {
            int p;
            do
                p = int(rng() % unsigned(o.products));
            while (std::find(chosen.begin(), chosen.end(), p) != chosen.end());
            chosen.push_back(p);
            Line line;
            line.product = p;
            // Orders are always by the case, and for them no number is drawn here.
            line.byCase = d.type == 0 || rng() % 4 == 0;
            line.quantity = line.byCase ? uniform(1, 4) : uniform(1, 12);
            line.discount = d.type != 0 && rng() % 10 == 0 ? 10 : 0;
            d.lines.push_back(line);
        }
        // Tested only after the document is fully drawn, so a skipped one uses up as many random
        // numbers as a stored one.
        if (d.day >= kept)
            docs.push_back(std::move(d));
    }

    // The postings of the stored documents.
    for (const Document &d : docs) {
        for (const Line &l : d.lines) {
            Product &p = products[size_t(l.product)];
            // Cases are turned into items here: 3 cases of 12 post 36.
            const int64_t u = l.byCase ? int64_t(l.quantity) * p.caseLot : l.quantity;
            // An open document leaves onHand and the sales figures alone. It only reserves stock
            // or adds to what is on order; an open one of type -1 posts nothing.
            if (!d.processed) {
                if (d.type == 1)
                    p.reserved += u;
                else if (d.type == 0)
                    p.onOrder += u;
                continue;
            }
            // Returns count as negative sales, and orders as none, though they do raise the stock.
            const int64_t sold = d.type == 1 ? u : d.type == -1 ? -u : 0;
            p.onHand += d.type == 1 ? -u : u;
            // Right only because the documents are in date order. If the stock falls to -50 and
            // ends at -30, a draw of 100 makes the opening stock 150, so the lowest point becomes
            // 100 and the final stock 120.
            p.low = std::min(p.low, p.onHand);
            p.htd += sold;
            if (d.day >= yearStart)
                p.ytd += sold;
            if (d.day >= monthStart)
                p.mtd += sold;
        }
    }

    // Enough opening stock that no sale ever took it below nothing.
    for (Product &p : products)
        p.onHand += uniform(20, 400) - p.low;

    sqlite3 *db = nullptr;
    // Without the create flag a missing file is an error rather than a new, empty database.
    if (sqlite3_open_v2(o.file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", o.file, sqlite3_errmsg(db));
        return 1;
    }
    bool ok = exec(db, "PRAGMA synchronous = OFF") && exec(db, "BEGIN IMMEDIATE");
    {
        // The statements live in this inner block so that they are finalized before the commit and
        // the close.
        Stmt product(db, "INSERT INTO PRODUCTS (Code, Category, Description, CaseLot, CSRP, CBV, CPV, CDP, CMP, "
                         "SRP, BV, PV, DP, MP, OnHand, ReOrderLvl, ReOrderQty, Maximum, OnOrder, Reserved, HTD, "
                         "YTD, MTD, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?, 0)");
        for (const Product &p : products) {
            if (!ok)
                break;
            // c numbers the parameters, so the calls below must follow the column list exactly.
            int c = 1;
            product.integer(c++, p.code);
            product.text(c++, p.category);
            product.text(c++, p.description);
            product.integer(c++, p.caseLot);
            // Case prices are the item price times the case lot, a whole-number product with
            // nothing to round.
            product.text(c++, money(p.srp * p.caseLot));
            product.text(c++, money(p.bv * p.caseLot));
            product.real(c++, p.pv * p.caseLot);
            product.text(c++, money(p.dp * p.caseLot));
            product.text(c++, money(p.mp * p.caseLot));
            product.text(c++, money(p.srp));
            product.text(c++, money(p.bv));
            product.real(c++, p.pv);
            product.text(c++, money(p.dp));
            product.text(c++, money(p.mp));
            // The casts give the list a single element type, which the loop needs; the order is
            // that of the columns from OnHand to MTD.
            for (int64_t v : {p.onHand, int64_t(p.reorderLvl), int64_t(p.reorderQty), int64_t(p.maximum), p.onOrder,
                              p.reserved, p.htd, p.ytd, p.mtd})
                product.integer(c++, v);
            ok = product.step();
        }
        Stmt recipient(db, "INSERT INTO RECIPIENTS (Code, Category, Company, Contact, Name, Telephone, Address1, "
                           "Address2, AddressCode, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Active')");
        for (size_t i = 0; ok && i < recipients.size(); ++i) {
            const Recipient &r = recipients[i];
            recipient.integer(1, int64_t(i) + 1);
            recipient.text(2, r.category);
            recipient.text(3, r.company);
            recipient.text(4, r.contact);
            recipient.text(5, r.contact);
            recipient.text(6, r.phone);
            recipient.text(7, r.address1);
            recipient.text(8, r.address2);
            recipient.text(9, r.code);
            ok = recipient.step();
        }
        Stmt header(db, "INSERT INTO TRANSACTIONS (TrxID, TrxNumber, TrxType, TrxDate, TrxRecipient, TrxRef, TrxNote, "
                        "TrxDiscount, TrxTotal, TrxVat, TRXSTATUS) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, 15, ?)");
        Stmt item(db, "INSERT INTO TRXITEMS (TrxID, Code, CaseQty, Quantity, Discount, Price, Points, BusValue) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        int64_t trxId = 0;
        for (const Document &d : docs) {
            if (!ok)
                break;
            // The whole history's ids, so a shorter file keeps them too.
            trxId = d.id;
            int64_t net = 0;
            for (const Line &l : d.lines) {
                const Product &p = products[size_t(l.product)];
                // DP is the price charged, per case or per item to match what quantity counts.
                const int64_t price = l.byCase ? p.dp * p.caseLot : p.dp;
                // Each line is rounded on its own before it is added. Two cases of 12 at 7.50 less
                // 10 percent come to 900000 * 2 * 90 / 100 = 1620000, or 162.00.
                net += divRound(price * l.quantity * (100 - l.discount), 100);
            }
            // The document's discount applies to the sum of the discounted lines: 5 percent off
            // 162.00 leaves 153.90.
            const int64_t total = divRound(net * (100 - d.discount), 100);
            int y, m, dd;
            civilFromDays(d.day, &y, &m, &dd);
            char date[40];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, dd);
            int c = 1;
            header.integer(c++, trxId);
            header.integer(c++, d.number);
            header.integer(c++, d.type);
            header.text(c++, date);
            header.integer(c++, d.recipient);
            header.text(c++, (d.type == 0 ? "PO " : "R ") + std::to_string(d.number));
            header.real(c++, d.discount);
            header.text(c++, money(total));
            header.integer(c++, d.processed ? 1 : 0);
            ok = header.step();
            for (const Line &l : d.lines) {
                if (!ok)
                    break;
                const Product &p = products[size_t(l.product)];
                c = 1;
                item.integer(c++, trxId);
                item.integer(c++, p.code);
                item.integer(c++, l.byCase ? 1 : 0);
                item.integer(c++, l.quantity);
                item.real(c++, l.discount);
                // The price is stored for one case or item before any discount, while the points
                // and business value below are for the whole quantity and ignore the discount.
                item.text(c++, money(l.byCase ? p.dp * p.caseLot : p.dp));
                item.real(c++, (l.byCase ? p.pv * p.caseLot : p.pv) * l.quantity);
                item.text(c++, money((l.byCase ? p.bv * p.caseLot : p.bv) * l.quantity));
                ok = item.step();
            }
        }
        // The company row that holds the counters, above the last numbers.
        Stmt counters(db, "UPDATE SYSTEMINFO SET NEXTINVOICE = ?, NEXTCREDIT = ?, NEXTORDER = ? WHERE ID = 1");
        // Adds the company row only if it is absent, so existing company details stay. The update
        // that follows needs the row, as it would otherwise change nothing without failing.
        if (ok && exec(db, "INSERT OR IGNORE INTO SYSTEMINFO (ID, CompanyName, Address1, Address2, Phone, TaxReg, "
                           "TaxRate, TaxName) VALUES (1, 'Bench Trading', '12 Market Street', 'Northbridge', "
                           "'011 555 0101', '4010203040', 15, 'VAT')")) {
            // next already holds the number after the last one drawn, so it is stored without
            // adding one.
            counters.integer(1, next[2]);
            counters.integer(2, next[0]);
            counters.integer(3, next[1]);
            ok = counters.step();
        } else {
            ok = false;
        }
    }
    // After a failure nothing is committed, and closing the connection rolls the open transaction
    // back, leaving the file's contents as they were.
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    if (!ok)
        return 1;
    // The number of documents is that of the stored ones, which --keep-years can make smaller than
    // --documents.
    std::printf("%d products, %d recipients, %zu documents of %d lines\n", o.products, o.recipients, docs.size(),
                o.lines);
    return 0;
}
