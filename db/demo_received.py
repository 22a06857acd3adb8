#!/usr/bin/env python3
"""The documents the demo's client companies receive, for the stand-in distribution service to hand over.

Run after db/demo_data.py has made its certificates (same --certificates folder, same --signer): three
suppliers get certificates of the demo's authority, and each client company receives NF-e from them over the
last two months, signed by the supplier as an emitter's software signs, the way the national distribution
service hands them out:

    FOLDER/<recipient CNPJ>/<NSU, 15 digits>-<schema>.xml    what the service serves, in NSU order
    FOLDER/<recipient CNPJ>/completas/<key>.xml              the whole note of each summary, which the
                                                             service gives once the recipient registers
                                                             the "Ciência da Operação"

The last days' notes arrive as summaries only (resNFe): the recipient has not yet manifested. A few notes are
cancelled by their supplier afterwards (the note, then its cancellation event). The cancellation events carry
no signature: the program reads what they say and does not judge them.

It also writes, in the certificates folder, each client company's certificate and key as a PKCS#12 file
(pfx/<CNPJ>.pfx, password "demo") for the program to ask the service with, and the stand-in service's own
certificate for 127.0.0.1 (servico.key, servico.pem) from the same authority.

Standard library only. The output depends only on --seed and --today (the signatures aside).
"""

import argparse
import datetime
import os
import random
import shutil
import subprocess
import sys
from decimal import Decimal

import demo_data as demo

PFX_PASSWORD = "demo"
SUPPLIERS = [
    dict(base="338152470001", name="Atacadão Horizonte Alimentos Ltda", trade="Atacadão Horizonte",
         phone="(11) 2085-4400", ie="116.302.558.110", street="Avenida do Estado", number="5533",
         district="Cambuci", uf="SP", cep="01516-100", kind="distribuidora", crt=3, serie=1,
         first_number=88120),
    dict(base="410277360001", name="Embalagens Serra Azul Indústria S/A", trade="Serra Azul Embalagens",
         phone="(31) 3507-2210", ie="186.554.210/0044", street="Rua dos Inconfidentes", number="910",
         district="Funcionários", uf="MG", cep="30140-120", kind="distribuidora", crt=3, serie=3,
         first_number=5501),
    dict(base="524081190001", name="Medicamentos Vale Verde Distribuidora Ltda", trade="Vale Verde Medicamentos",
         phone="(48) 3028-6655", ie="257.889.014", street="Rodovia SC-401", number="4100",
         district="Saco Grande", uf="SC", cep="88032-005", kind="distribuidora", crt=3, serie=1,
         first_number=310220),
]
NOTES_PER_RECIPIENT = 24
SUMMARY_DAYS = 10  # the notes of the last days are summaries: nobody has manifested yet
CANCELLED_PER_RECIPIENT = 2

SERVICE_EXTENSIONS = """[leaf]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
"""


def build_suppliers():
    suppliers = []
    for entry in SUPPLIERS:
        supplier = dict(entry)
        supplier["cnpj14"] = demo.cnpj_digits(entry["base"])
        supplier["cnpj"] = demo.format_cnpj(supplier["cnpj14"])
        supplier["city"], supplier["city_code"] = demo.CITIES[entry["uf"]][0][:2]
        supplier["padded"] = False
        suppliers.append(supplier)
    return suppliers


def as_buyer(company):
    """A client company as the buyer of a supplier's note."""
    return dict(cnpj=company["cnpj14"], name=company["name"], ie=demo.only_digits(company["ie"]),
                street=company["street"], number=company["number"], district=company["district"],
                city=company["city"], city_code=company["city_code"], uf=company["uf"], cep=company["cep"])


def issue(folder, name, subject, extensions_text, start, end):
    """A key and a certificate of the demo's authority, NAME.key and NAME.pem in folder."""
    with open(os.path.join(folder, f"{name}.ext"), "w", encoding="ascii") as extensions:
        extensions.write(extensions_text)
    demo.run_all([["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                   f"{name}.key"]], folder)
    demo.run_all([["openssl", "req", "-new", "-key", f"{name}.key", "-subj", subject, "-out", f"{name}.csr"]],
                 folder)
    demo.run_all([["openssl", "ca", "-batch", "-config", "ac.cnf", "-cert", "ac.pem", "-keyfile", "ac.key",
                   "-in", f"{name}.csr", "-startdate", demo.openssl_moment(start), "-enddate",
                   demo.openssl_moment(end), "-extfile", f"{name}.ext", "-extensions", "leaf", "-out",
                   f"{name}.pem"]], folder)


def make_certificates(folder, companies, suppliers, today):
    first_day = demo.months_before(today, demo.MONTHS_BACK)
    start, end = first_day - datetime.timedelta(days=30), today + datetime.timedelta(days=365)
    for supplier in suppliers:
        cnpj = supplier["cnpj14"]
        issue(folder, cnpj, f"/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN={demo.subject_text(supplier['name'])}:"
              f"{cnpj}", demo.LEAF_EXTENSIONS.format(cnpj=cnpj), start, end)
    issue(folder, "servico", "/C=BR/O=Quelbor Demonstracao/CN=127.0.0.1", SERVICE_EXTENSIONS, start, end)
    pfx = os.path.join(folder, "pfx")
    os.makedirs(pfx, mode=0o700, exist_ok=True)
    demo.run_all([["openssl", "pkcs12", "-export", "-inkey", f"{c['cnpj14']}.key", "-in", f"{c['cnpj14']}.pem",
                   "-certfile", "ac.pem", "-name", demo.plain_upper(c["name"]), "-passout",
                   f"pass:{PFX_PASSWORD}", "-out", os.path.join("pfx", f"{c['cnpj14']}.pfx")]
                  for c in companies], folder)


def build_received_notes(rng, companies, suppliers, today):
    """Per client company, its purchases from the suppliers over the last two months, by day."""
    carriers = demo.build_carriers()
    first_day = today - datetime.timedelta(days=60)
    numbers = {supplier["cnpj14"]: supplier["first_number"] for supplier in suppliers}
    protocols, receipts = set(), set()
    notes = []
    for company in companies:
        days = demo.spread_days(rng, first_day, today, NOTES_PER_RECIPIENT)
        for day in days:
            supplier = rng.choice(suppliers)
            seconds = rng.randint(7 * 3600, 18 * 3600)
            note = dict(company=supplier, recipient=company, day=day, model=55,
                        time=datetime.time(seconds // 3600, seconds // 60 % 60, seconds % 60))
            notes.append(note)
    notes.sort(key=lambda n: (n["day"], n["time"], n["company"]["cnpj14"]))
    for ident, note in enumerate(notes, start=1):
        supplier = note["company"]
        uf_code = demo.UF_CODES[supplier["uf"]]
        note["id"] = ident
        note["number"] = numbers[supplier["cnpj14"]]
        numbers[supplier["cnpj14"]] += 1
        note["numero"] = str(note["number"])
        note["emission_code"] = demo.random_digits(rng, 8)
        note["serie"] = supplier["serie"]
        note["key"] = demo.access_key(uf_code, note["day"].year, note["day"].month, supplier["cnpj14"],
                                      note["serie"], note["number"], note["emission_code"], 55)
        note["buyer"] = as_buyer(note["recipient"])
        note["items"] = demo.build_items(rng, supplier)
        note["total"] = sum((item["total"] for item in note["items"]), Decimal("0.00"))
        demo.add_delivery_and_payment(rng, note, carriers)
        note["protocol"] = demo.unique_digits(rng, "1" + uf_code + note["day"].strftime("%y"), 10, protocols)
        note["receipt"] = demo.unique_digits(rng, uf_code + "1", 12, receipts)
        emitted = datetime.datetime.combine(note["day"], note["time"])
        note["received"] = emitted + datetime.timedelta(seconds=rng.randint(1, 9))
        note["digest"] = ""
        note["xml"] = demo.nfe_xml(note)
    return notes


def sign(notes, folder, program):
    signer = demo.Signer(program, folder)
    try:
        for note in notes:
            xml = signer.sign(note["company"]["cnpj14"], note["xml"])
            digest = demo.DIGEST_VALUE.search(xml)
            note["xml"] = demo.with_dig_val(xml, digest.group(1))
            note["digest"] = digest.group(1).decode("ascii")
    finally:
        signer.close()


def tag(name, value):
    return demo.tag(name, value)


def summary_xml(note):
    supplier = note["company"]
    emitted = datetime.datetime.combine(note["day"], note["time"])
    return "".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<resNFe xmlns="{demo.NFE_NAMESPACE}" versao="1.01">', tag("chNFe", note["key"]),
        tag("CNPJ", supplier["cnpj14"]), tag("xNome", supplier["name"]),
        tag("IE", demo.only_digits(supplier["ie"])), tag("dhEmi", demo.timestamp(emitted)), tag("tpNF", 1),
        tag("vNF", f"{note['total']:.2f}"), tag("digVal", note["digest"]),
        tag("dhRecbto", demo.timestamp(note["received"])), tag("nProt", note["protocol"]), tag("cSitNFe", 1),
        "</resNFe>"]).encode("utf-8")


def cancellation_xml(note, rng):
    supplier, key = note["company"], note["key"]
    moment = note["received"] + datetime.timedelta(hours=rng.randint(1, 20))
    uf_code = key[0:2]
    return "".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<procEventoNFe xmlns="{demo.NFE_NAMESPACE}" versao="1.00"><evento versao="1.00">',
        f'<infEvento Id="ID110111{key}01">', tag("cOrgao", uf_code), tag("tpAmb", 1),
        tag("CNPJ", supplier["cnpj14"]), tag("chNFe", key), tag("dhEvento", demo.timestamp(moment)),
        tag("tpEvento", "110111"), tag("nSeqEvento", 1), tag("verEvento", "1.00"),
        '<detEvento versao="1.00">', tag("descEvento", "Cancelamento"), tag("nProt", note["protocol"]),
        tag("xJust", "Pedido cancelado pelo cliente antes da saida"), "</detEvento></infEvento></evento>",
        '<retEvento versao="1.00"><infEvento>', tag("tpAmb", 1), tag("verAplic", "SVRS202401101010"),
        tag("cOrgao", uf_code), tag("cStat", 135), tag("xMotivo", "Evento registrado e vinculado a NF-e"),
        tag("chNFe", key), tag("tpEvento", "110111"), tag("xEvento", "Cancelamento registrado"),
        tag("nSeqEvento", 1), tag("dhRegEvento", demo.timestamp(moment + datetime.timedelta(seconds=2))),
        tag("nProt", "1" + uf_code + moment.strftime("%y") + demo.random_digits(rng, 10)),
        "</infEvento></retEvento></procEventoNFe>"]).encode("utf-8")


def write_documents(folder, companies, notes, today, rng):
    """Each recipient's documents numbered from 1 in the order the service would have taken them in."""
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    written = 0
    for company in companies:
        own = [note for note in notes if note["recipient"] is company]
        cancelled = rng.sample([n for n in own if (today - n["day"]).days > SUMMARY_DAYS],
                               CANCELLED_PER_RECIPIENT)
        documents = []
        for note in own:
            moment = note["received"]
            if (today - note["day"]).days <= SUMMARY_DAYS:
                documents.append((moment, "resNFe_v1.01", summary_xml(note), note))
            else:
                documents.append((moment, "procNFe_v4.00", note["xml"], None))
            if note in cancelled:
                documents.append((moment + datetime.timedelta(days=1), "procEventoNFe_v1.00",
                                  cancellation_xml(note, rng), None))
        documents.sort(key=lambda d: d[0])
        target = os.path.join(folder, company["cnpj14"])
        os.makedirs(os.path.join(target, "completas"))
        for nsu, (_, schema, xml, summarised) in enumerate(documents, start=1):
            with open(os.path.join(target, f"{nsu:015d}-{schema}.xml"), "wb") as out:
                out.write(xml)
            if summarised is not None:
                with open(os.path.join(target, "completas", f"{summarised['key']}.xml"), "wb") as out:
                    out.write(summarised["xml"])
            written += 1
    return written


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", required=True, help="where the service's documents go (replaced)")
    parser.add_argument("--certificates", required=True, help="db/demo_data.py's certificates folder")
    parser.add_argument("--signer", required=True, help="the build's quelbor_demo_signer")
    parser.add_argument("--seed", type=int, default=demo.DEFAULT_SEED + 1)
    parser.add_argument("--today", type=datetime.date.fromisoformat, default=None)
    arguments = parser.parse_args(argv)
    today = arguments.today or datetime.date.today()
    rng = random.Random(arguments.seed)
    companies = demo.build_companies()
    suppliers = build_suppliers()
    make_certificates(arguments.certificates, companies, suppliers, today)
    notes = build_received_notes(rng, companies, suppliers, today)
    sign(notes, arguments.certificates, arguments.signer)
    written = write_documents(arguments.folder, companies, notes, today, rng)
    print(f"demo_received: {written} documentos recebidos para {len(companies)} empresas", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
