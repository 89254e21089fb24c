# The two everyday commands; both install what is missing first.
.PHONY: demo test fuzz deps clean screenshots release mutants

deps:
	@bash scripts/install-deps.sh

demo: deps
	@bash scripts/demo.sh

test: deps
	@bash scripts/test-all.sh

# The zip a Windows user downloads, checked: build/release/zorvelix-<version>-win32.zip
release: deps
	@bash scripts/release.sh

# make fuzz SECONDS=600
SECONDS ?= 60
fuzz: deps
	@bash scripts/fuzz.sh $(SECONDS)

# Pictures of the menu and the dialogs in build/screenshots/.
screenshots: deps
	@bash scripts/screenshots.sh

# Faults planted one at a time, the tests run against each (not part of make test):
# make mutants [FILES=engine/] [BLAME=main..HEAD] [SURVIVORS=build/mutants/results.json] [SAMPLE=200 SEED=7] [WORKERS=4] [NATIVE_ONLY=1]
mutants: deps
	@python3 scripts/mutants.py $(if $(FILES),--files $(FILES)) $(if $(BLAME),--blame $(BLAME)) $(if $(SURVIVORS),--survivors $(SURVIVORS)) $(if $(SAMPLE),--sample $(SAMPLE)) \
	  $(if $(SEED),--seed $(SEED)) $(if $(WORKERS),--workers $(WORKERS)) $(if $(NATIVE_ONLY),--native-only)

clean:
	rm -rf build
