# The two everyday commands; both install what is missing first.
.PHONY: demo test fuzz deps clean screenshots release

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

clean:
	rm -rf build
