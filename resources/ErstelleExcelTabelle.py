"""A new, empty Excel-side spreadsheet that the following SetzeExcelWert calls write into."""


def run(calc):
    calc.neues_dokument("Excel")
