#!/bin/sh
# A CUPS backend that behaves as a PDF printer writing into a folder: the device URI
# "pdffolder:/some/folder" names the folder, and every job becomes <folder>/job-<id>.pdf.
#
# The queues use the PDF printer package's PPD, so the job reaches the backend as PostScript
# made for that printer, and ghostscript's pdfwrite turns it into a PDF, which is what that
# package's own backend does. Its own backend cannot serve a test: it reads its configuration
# from a path compiled into it (/etc/cups) and writes into the job owner's home, so it could not
# be pointed at a folder of the test without changing the machine.
#
# Arguments as CUPS gives them: job-id user title copies options [file].
if [ $# -eq 0 ]; then
  echo 'direct pdffolder "Unknown" "PDF files in a folder"'
  exit 0
fi
folder=${DEVICE_URI#pdffolder:}
job=$1
input=$folder/.job-$job.in
part=$folder/.job-$job.part
# The data comes on stdin after the filters, or as a file when a job needs none.
if [ -n "$6" ]; then cp "$6" "$input"; else cat > "$input"; fi || exit 1
# A queue that stands for a printer out of true: a file "distortion.ps" in its folder holds
# PostScript that sets up every page (a BeginPage procedure), as a printer's paper feed and
# step size move and scale whatever it prints. The PDF made above goes through it once more.
distort() {
  [ -f "$folder/distortion.ps" ] || return 0
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$part.moved" \
    "$folder/distortion.ps" -f "$part" && mv "$part.moved" "$part"
}
if gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile="$part" "$input" && distort; then
  rm -f "$input"
  # Renamed when whole, so that a test never sees half a file.
  mv "$part" "$folder/job-$job.pdf" && exit 0
fi
echo "ERROR: ghostscript could not make a PDF of job $job" >&2
rm -f "$input" "$part" "$part.moved"
exit 1
