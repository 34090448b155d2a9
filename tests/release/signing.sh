#!/usr/bin/env bash
# tests/release/signing.sh SOURCE PROGRAM WORK: scripts/sign with a throwaway
# code-signing certificate signs PROGRAM so that the signature verifies against
# that certificate, the same way twice; a changed byte breaks it; without a
# certificate the file stays byte for byte as it was.
set -euo pipefail
source=$1
program=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
unset QNL_SIGN_PKCS12 QNL_SIGN_CERT QNL_SIGN_KEY QNL_SIGN_PASSWORD QNL_SIGN_TIMESTAMP
export SOURCE_DATE_EPOCH=1700000000

cp "$program" unsigned.exe
"$source/scripts/sign" unsigned.exe
cmp unsigned.exe "$program" || { echo "without a certificate the program changed" >&2; exit 1; }

openssl req -x509 -newkey rsa:2048 -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Quirnel-Konverter Test" -addext "extendedKeyUsage=codeSigning" \
  -passout pass:geheim 2>/dev/null
openssl pkcs12 -export -in cert.pem -inkey key.pem -passin pass:geheim -out cert.p12 \
  -passout pass:geheim
for way in pem pkcs12; do
  cp "$program" "$way.exe"
  if [ $way = pem ]; then
    QNL_SIGN_CERT=cert.pem QNL_SIGN_KEY=key.pem QNL_SIGN_PASSWORD=geheim "$source/scripts/sign" $way.exe
  else
    QNL_SIGN_PKCS12=cert.p12 QNL_SIGN_PASSWORD=geheim "$source/scripts/sign" $way.exe
  fi
  osslsigncode verify -CAfile cert.pem -in $way.exe >verify-$way.txt 2>&1 ||
    { cat verify-$way.txt >&2; echo "$way: the signature does not verify" >&2; exit 1; }
  grep -q "Quirnel-Konverter Test" verify-$way.txt || { echo "$way: not our signer" >&2; exit 1; }
done
cmp pem.exe pkcs12.exe || { echo "one certificate, two signatures" >&2; exit 1; }

# A byte of the code changed after signing.
cp pem.exe changed.exe
printf '\xcc' | dd of=changed.exe bs=1 seek=4096 conv=notrunc status=none
if osslsigncode verify -CAfile cert.pem -in changed.exe >verify-changed.txt 2>&1; then
  echo "a changed program still verifies" >&2
  exit 1
fi
# A certificate without its key is refused, not skipped.
cp "$program" half.exe
if QNL_SIGN_CERT=cert.pem "$source/scripts/sign" half.exe 2>/dev/null; then
  echo "a certificate without a key was taken" >&2
  exit 1
fi
echo "signed and verified: $(grep -m1 'Subject:' verify-pem.txt || true)"
