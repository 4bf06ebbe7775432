#!/usr/bin/env python3
"""Makes the CSV fixtures of csv_test.cpp.

Each NAME.csv / NAME.tsv below is written here byte for byte (Shift-JIS,
code page 932), and NAME.rows holds the rows that Python's csv module reads
from it (csv.reader on the file opened with encoding="cp932", newline="";
tab-separated files with delimiter="\\t" and quoting=csv.QUOTE_NONE).

Format of a .rows file: one line per row; the cells separated by one space,
each cell written as the hexadecimal of its cp932 bytes, "-" for an empty
cell. Run from this folder: python3 make_fixtures.py
"""
import csv
import io

CRLF = "\r\n"

FILES = {
    # Quoted fields holding commas, doubled quotes and Japanese text; the
    # second bytes of ソ, 表 and 能 are 0x5C (a backslash).
    "quoted.csv": CRLF.join([
        'name,note,price',
        '"Smith, John","said ""hi""",100',
        '"ソフト","表示, 能力",2000',
        'plain,"only ""quotes""",3',
        '"a""b","""start","end"""',
        '"ＩＤ番号","x,y","z"',
    ]) + CRLF,
    # Line breaks inside quoted fields (CR LF and LF), LF between rows.
    "multiline.csv": "\n".join([
        'id,text',
        '1,"line one\r\nline two"',
        '2,"first\nsecond\nthird"',
        '3,"quote ""in"" text\r\nand, comma"',
        '4,single',
    ]) + "\n",
    # Empty fields, empty quoted fields, trailing commas, ragged rows.
    "empty.csv": CRLF.join([
        'a,,c',
        ',,',
        '"",b,""',
        'x,',
        ',y',
        'only',
        'p,q,r,s,t',
    ]) + CRLF,
    # LF line ends, no final line break.
    "lf.csv": "\n".join([
        'k,v',
        'one,1',
        '"two, too",2',
        '三,3',
    ]),
    # Mixed line ends: CR LF, LF and a lone CR.
    "mixed.csv": 'a,b\r\nc,d\ne,f\rg,"h\ri"\r\n',
    # Rows written by Python's own csv writer (minimal quoting, CR LF).
    "python_written.csv": None,
}

PYTHON_ROWS = [
    ["plain", "with,comma", 'with "quote"', "with\r\nbreak", "with\nlf"],
    ["", "", ""],
    ["日本語", "カンマ、読点", "ソ\\表", "ID", "trailing"],
    ['"', '""', ",", "x"],
]

TSV = {
    "sample.tsv": CRLF.join([
        "name\tage\tnote",
        "太郎\t30\t\"quoted\" stays",
        "花子\t\tempty age",
        "ソ表\t5\ta,b,c",
        "single",
    ]) + CRLF,
}


def hexrow(row):
    return " ".join(c.encode("cp932").hex() if c else "-" for c in row)


def write_rows(name, rows):
    with open(name.rsplit(".", 1)[0] + ".rows", "w", newline="\n") as f:
        for row in rows:
            f.write(hexrow(row) + "\n")


def main():
    for name, text in FILES.items():
        if text is None:
            buf = io.StringIO(newline="")
            csv.writer(buf).writerows(PYTHON_ROWS)
            text = buf.getvalue()
        with open(name, "w", encoding="cp932", newline="") as f:
            f.write(text)
        with open(name, encoding="cp932", newline="") as f:
            write_rows(name, list(csv.reader(f)))
    for name, text in TSV.items():
        with open(name, "w", encoding="cp932", newline="") as f:
            f.write(text)
        with open(name, encoding="cp932", newline="") as f:
            write_rows(name, list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE)))


if __name__ == "__main__":
    main()
