// The other generator's side of the DANFE benchmark: every XML file of a folder through @nfewizard/danfe,
// one PDF each (the package writes one file per note), as a developer would call it from its README. The XML is
// turned into the object the package reads with fast-xml-parser, keeping every value as the text the issuer
// wrote. Node's start and the modules' loading are left out of the clock; the last line says how long the
// notes took:  RESULT {"files": n, "ms": t}
'use strict';
const fs = require('fs');
const path = require('path');
const { XMLParser } = require('fast-xml-parser');
const { NFE_GerarDanfe } = require('@nfewizard/danfe');

async function main() {
    const [inputDir, outputDir] = process.argv.slice(2);
    if (!inputDir || !outputDir)
        throw new Error('usage: node danfe.js INPUT_DIR OUTPUT_DIR');
    const files = fs.readdirSync(inputDir).filter((name) => name.endsWith('.xml')).sort();
    const parser = new XMLParser({ ignoreAttributes: true, parseTagValue: false, removeNSPrefix: true });
    const started = process.hrtime.bigint();
    for (const name of files) {
        const proc = parser.parse(fs.readFileSync(path.join(inputDir, name), 'utf8')).nfeProc;
        const result = await NFE_GerarDanfe({
            data: { NFe: proc.NFe, protNFe: proc.protNFe },
            chave: proc.protNFe.infProt.chNFe,
            outputPath: path.join(outputDir, name.replace(/\.xml$/, '.pdf')),
        });
        if (!result.success)
            throw new Error(`${name}: ${result.message}`);
    }
    const ms = Number(process.hrtime.bigint() - started) / 1e6;
    console.log('RESULT ' + JSON.stringify({ files: files.length, ms }));
}

main().catch((error) => {
    console.error(error && error.stack ? error.stack : String(error));
    process.exit(1);
});
